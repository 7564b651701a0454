// The console: all keyboard and screen traffic of the program goes through this
// interface. Implementations: a terminal (key presses without Enter), a plain
// stream (pipes and files: every answer is one line) and, in the compact
// edition, a scrolling text window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnock {

// The key code of Enter, as a key press reports it.
inline constexpr char ENTER_KEY = '\r';

// When every answer is one line (a pipe, a file, a script): the key pressed is
// the line's first character, and an empty line is Enter.
inline char key_of_line(const std::string& line) {
  return line.empty() ? ENTER_KEY : line[0];
}

// The longest line of input the program takes. Reading stops after the next
// character, so that a longer line costs no more memory and no more time: the
// reader refuses it (Keyboard).
inline constexpr std::size_t LINE_LIMIT = 4096;

class Console {
 public:
  Console() = default;
  // A console stands for the one terminal or stream pair of the process.
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  virtual ~Console() = default;

  virtual void clear_screen() = 0;
  // Moves the cursor to column 1, row 1.
  virtual void cursor_home() = 0;
  // Writes text; a '\n' in it ends a line.
  virtual void write(std::string_view text) = 0;
  // Reads one line of input, without its line end. False at the end of input.
  // A line longer than LINE_LIMIT characters is read only up to its
  // (LINE_LIMIT + 1)-th character: `line` is then longer than LINE_LIMIT.
  virtual bool read_line(std::string& line) = 0;
  // Reads one key press (Enter is ENTER_KEY). False at the end of input.
  virtual bool read_key(char& key) = 0;

  // Shows the run-time error report; the process ends right after.
  virtual void show_runtime_error(std::string_view report) = 0;
  // The program has ended; the console's last act before the process ends.
  virtual void finish() = 0;
  // Puts the terminal back as the program found it, on the program's ordinary
  // ways out (its end, a run-time error, the end of input). Not for signal
  // handlers: it may use the terminal library.
  virtual void restore_terminal() noexcept {}
  // True when the console draws the whole terminal itself (the text window),
  // so that nothing else may write to the terminal, standard error included.
  virtual bool owns_terminal() const { return false; }

  // The two calls below are made from signal handlers, which may interrupt any
  // other call of the console: they are async-signal-safe (the terminal's modes
  // set with tcsetattr, escape sequences prepared beforehand written with
  // write(2)) and keep errno.

  // Puts the terminal back as the program found it, for a signal that ends the
  // program. Later calls of either restore do nothing.
  virtual void restore_terminal_from_signal() noexcept {}
  // The program was stopped (Ctrl-Z, SIGSTOP) and has been continued, and the
  // shell may have set the terminal's modes meanwhile: the modes of a read in
  // progress (a key press without Enter, the text window) are set again.
  virtual void continued_from_signal() noexcept {}
};

}  // namespace varnock
