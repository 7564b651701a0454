// The console on a terminal: key presses are read without Enter and without
// echo (non-canonical mode), lines with the terminal's own line editing
// (canonical mode), the screen is cleared with the ANSI sequence. The terminal's
// modes are put back on every way out.
#pragma once

#include <termios.h>

#include "base/console.h"

namespace varnock {

class TerminalConsole : public Console {
 public:
  TerminalConsole();
  ~TerminalConsole() override;

  void clear_screen() override;
  void cursor_home() override;
  void write(std::string_view text) override;
  bool read_line(std::string& line) override;
  bool read_key(char& key) override;
  void show_runtime_error(std::string_view report) override;
  void finish() override;
  void restore_terminal() noexcept override;

 private:
  termios saved_{};
  bool have_saved_ = false;
};

}  // namespace varnock
