#include "base/terminal_console.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "base/runtime_error.h"
#include "base/stream_console.h"

namespace varnock {

TerminalConsole::TerminalConsole() {
  have_saved_ = tcgetattr(STDIN_FILENO, &saved_) == 0;
  keys_ = saved_;
  keys_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keys_.c_cc[VMIN] = 1;
  keys_.c_cc[VTIME] = 0;
}

TerminalConsole::~TerminalConsole() {
  restore_terminal();
}

void TerminalConsole::clear_screen() {
  write("\x1b[2J\x1b[H");
}

void TerminalConsole::cursor_home() {
  write("\x1b[H");
}

void TerminalConsole::write(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    run_time_error(errno, "in writing to the console");
  }
}

bool TerminalConsole::read_line(std::string& line) {
  if (std::fflush(stdout) != 0) run_time_error(errno, "in writing to the console");
  return read_stream_line(stdin, line);
}

bool TerminalConsole::read_key(char& key) {
  if (std::fflush(stdout) != 0) run_time_error(errno, "in writing to the console");
  if (!have_saved_) {  // not a terminal after all: one line is one key
    std::string line;
    if (!read_line(line)) return false;
    key = key_of_line(line);
    return true;
  }
  in_key_mode_ = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &keys_);
  unsigned char c = 0;
  ssize_t n;
  do {
    n = ::read(STDIN_FILENO, &c, 1);
  } while (n < 0 && errno == EINTR);
  // Cleared first: a continue signal after this must not set the key mode again.
  in_key_mode_ = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  if (n <= 0) return false;
  key = (c == '\n' || c == '\r') ? ENTER_KEY : static_cast<char>(c);
  return true;
}

void TerminalConsole::show_runtime_error(std::string_view report) {
  std::fwrite(report.data(), 1, report.size(), stdout);
  std::fflush(stdout);
}

void TerminalConsole::finish() {
  // Standard output that cannot take the last lines is a failure, not an end.
  if (std::fflush(stdout) != 0) run_time_error(errno, "in writing to the console");
}

void TerminalConsole::restore_terminal() noexcept {
  if (have_saved_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

void TerminalConsole::restore_terminal_from_signal() noexcept {
  const int saved_errno = errno;
  in_key_mode_ = 0;
  if (have_saved_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  errno = saved_errno;
}

void TerminalConsole::continued_from_signal() noexcept {
  const int saved_errno = errno;
  if (in_key_mode_) tcsetattr(STDIN_FILENO, TCSANOW, &keys_);
  errno = saved_errno;
}

}  // namespace varnock
