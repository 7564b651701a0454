// Text channels: the report channel OUT and the results file FILOUT.
//
// A channel is bound either to a file or to the console. A file channel is
// flushed at the end of every line, so that no line written before a stop is
// lost. Every failure of a file operation is a run-time error with the system's
// error number (2 when a file to append to does not exist).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace varnock {

class Console;

class TextChannel {
 public:
  TextChannel() = default;
  TextChannel(const TextChannel&) = delete;
  TextChannel& operator=(const TextChannel&) = delete;
  ~TextChannel();

  void bind_file(std::string_view name);
  void bind_console(Console* console);
  // Opens the bound file created anew (an existing file is replaced).
  void rewrite();
  // Opens the bound file for appending; it must exist.
  void append();
  // Ends a partly written line, flushes and closes. Harmless when not open.
  void close();

  void write(std::string_view text);
  void write_line(std::string_view text = {});
  bool is_open() const { return open_; }

 private:
  void open_file(const char* mode);

  std::string name_;
  Console* console_ = nullptr;  // bound to the console when set
  std::FILE* file_ = nullptr;
  bool open_ = false;
  bool mid_line_ = false;
};

struct ReportChannels {
  TextChannel OUT;     // the screen (or the printer device), opened every run
  TextChannel FILOUT;  // the results file, open from start-up to the end
};

}  // namespace varnock
