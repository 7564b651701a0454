// Text channels: the report channel OUT and the results file FILOUT.
//
// A channel is bound either to a file or to the console. A file channel sends
// each line to the file when the line ends, so that no line written before a
// stop is lost, and the file always ends with a complete line: when a line
// cannot be written whole (a full disk), what it added is cut off again. Every
// failure of a file operation is a run-time error with the system's error
// number (2 when a file to append to does not exist).
//
// The file goes out through the one output path (planned, checked, locked),
// written in place (the interactive programs: a stop of any kind leaves the
// lines written before it) or whole (batch runs: see write_whole).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "base/output_file.h"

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
  // Plans the bound file and takes its lock (base/output_file.h), as rewrite
  // and append do when it was not done before: FAILED with the system's number
  // when the file cannot be written there, IN_USE when another run holds it.
  OutputFile::Claim claim(int& error);
  // A file written whole: rewrite() writes a fresh version, append() a copy
  // of the file written on at its end, that replaces the file only when the
  // channel is closed, so that a program that ends before (a fault, a signal,
  // or another process of a distributed run that failed) leaves the file as
  // it was. Otherwise, as the interactive program does, the file is written
  // in place and keeps every line written before a stop.
  void write_whole(bool whole) { whole_ = whole; }
  // Opens the bound file created anew (an existing file is replaced).
  void rewrite();
  // Opens the bound file for appending; it must exist (it need not be readable).
  void append();
  // Ends a partly written line, flushes and closes. Harmless when not open.
  void close();
  // After a fault: a file written in place is closed (it keeps every line
  // written before), a file written whole is left as it was.
  void end_after_fault();

  void write(std::string_view text);
  void write_line(std::string_view text = {});
  bool is_open() const { return open_; }

 private:
  void open_file(int flags);
  // Sends the lines of `line_` up to its last line end to the file.
  void send_complete_lines();
  [[noreturn]] void fail(int error);

  std::string name_;
  Console* console_ = nullptr;  // bound to the console when set
  std::unique_ptr<OutputFile> output_;  // the bound file, once planned
  bool existed_ = false;                // the file was there when it was planned
  int fd_ = -1;
  std::string line_;    // written text that waits for the end of its line
  off_t complete_ = 0;  // the file's length up to its last complete line
  bool open_ = false;
  bool mid_line_ = false;
  bool whole_ = false;
};

struct ReportChannels {
  TextChannel OUT;     // the screen (or the printer device), opened every run
  TextChannel FILOUT;  // the results file, open from start-up to the end
};

}  // namespace varnock
