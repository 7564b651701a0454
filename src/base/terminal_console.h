// The console on a terminal: key presses are read without Enter and without
// echo (non-canonical mode), lines with the terminal's own line editing
// (canonical mode), the screen is cleared with the ANSI sequence. The terminal's
// modes are put back on every way out.
#pragma once

#include <csignal>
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
  void restore_terminal_from_signal() noexcept override;
  // Sets the key mode again when the program is continued during a key read.
  void continued_from_signal() noexcept override;

 private:
  termios saved_{};  // the modes as the program found them
  termios keys_{};   // the modes of a key read: no line editing, no echo
  bool have_saved_ = false;
  // Set while a key is read in the key mode; read by the signal handlers.
  volatile std::sig_atomic_t in_key_mode_ = 0;
};

}  // namespace varnock
