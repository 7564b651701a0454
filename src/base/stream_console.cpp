#include "base/stream_console.h"

#include <cerrno>

#include "base/runtime_error.h"

namespace varnock {

void StreamConsole::write(std::string_view text) {
  if (text.empty()) return;
  mid_line_ = text.back() != '\n';
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) {
    run_time_error(errno, "in writing to the console");
  }
}

bool StreamConsole::read_line(std::string& line) {
  if (std::fflush(out_) != 0) run_time_error(errno, "in writing to the console");
  return read_stream_line(in_, line);
}

bool read_stream_line(std::FILE* in, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::getc(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
    if (line.size() > LINE_LIMIT) return true;  // too long: the rest stays unread
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool StreamConsole::read_key(char& key) {
  std::string line;
  if (!read_line(line)) return false;
  key = key_of_line(line);
  return true;
}

void StreamConsole::show_runtime_error(std::string_view report) {
  if (mid_line_) std::fputc('\n', out_);
  std::fwrite(report.data(), 1, report.size(), out_);
  std::fflush(out_);
}

void StreamConsole::finish() {
  // Standard output that cannot take the last lines is a failure, not an end.
  if (std::fflush(out_) != 0) run_time_error(errno, "in writing to the console");
}

}  // namespace varnock
