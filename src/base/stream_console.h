// The console over plain streams, used when standard input is not a terminal
// (pipes, files, tests): every answer is one line of input.
#pragma once

#include <cstdio>

#include "base/console.h"

namespace varnock {

// Reads one line from `in` without its line end (a carriage return before the
// line feed is dropped). False at the end of input with nothing read. A line
// longer than LINE_LIMIT is read only up to its (LINE_LIMIT + 1)-th character.
bool read_stream_line(std::FILE* in, std::string& line);

class StreamConsole : public Console {
 public:
  StreamConsole(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

  // Clearing the screen and homing the cursor write nothing on a stream.
  void clear_screen() override {}
  void cursor_home() override {}
  void write(std::string_view text) override;
  // One line; a carriage return before the line feed is dropped.
  bool read_line(std::string& line) override;
  // A key press is one line: its first character, or ENTER_KEY for an empty line.
  bool read_key(char& key) override;
  // The report starts on a line of its own, also after a prompt.
  void show_runtime_error(std::string_view report) override;
  void finish() override;

 private:
  std::FILE* in_;
  std::FILE* out_;
  bool mid_line_ = false;  // the last text written did not end its line
};

}  // namespace varnock
