// The compact edition's text window: an ncurses screen holding an 80 x 25 text
// buffer that scrolls up as lines are added, under a caption line. Used when
// both standard input and output are terminals.
#pragma once

#include <memory>
#include <string>

#include "base/console.h"

namespace varnock {

class TextWindow : public Console {
 public:
  // `program_path`: the full file name of the running program, for the caption
  // of the inactive window.
  explicit TextWindow(std::string program_path);
  ~TextWindow() override;

  void clear_screen() override;
  void cursor_home() override;
  void write(std::string_view text) override;
  bool read_line(std::string& line) override;
  bool read_key(char& key) override;
  // A modal box with the report, dismissed with Enter.
  void show_runtime_error(std::string_view report) override;
  // The caption becomes "(Inactive <program>)"; waits for the close command.
  void finish() override;
  bool owns_terminal() const override { return true; }
  void restore_terminal() noexcept override;
  // The terminal's modes as the window found them, then the sequences that
  // leave the window (prepared when it opened).
  void restore_terminal_from_signal() noexcept override;
  // The window's key modes again, when it is still open.
  void continued_from_signal() noexcept override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace varnock
