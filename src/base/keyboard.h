// The keyboard reader on top of the console: blank-delimited tokens across
// lines, the rest of a line discarded after the last value of a prompt.
// The end of input wherever an answer is awaited ends the program (end_of_input).
// A line longer than LINE_LIMIT characters is an invalid numeric format (106)
// wherever it comes, found before the rest of it is read.
#pragma once

#include <cstdint>
#include <string>

namespace varnock {

class Console;

class Keyboard {
 public:
  explicit Keyboard(Console& console) : console_(console) {}

  // The next token as a whole number of 16 bits; anything else is error 106.
  std::int16_t read_whole();
  // The next token as a real number; anything else is error 106.
  long double read_real();
  // The next token as a flag: the console edition takes 0..255 unsigned, the
  // compact edition a signed 16-bit number stored as its low 8 bits.
  std::uint8_t read_flag();
  // Discards the rest of the current input line.
  void discard_line();
  // The rest of the current line, or the next line when none is pending; the
  // line is consumed.
  std::string read_text_line();
  // The same for a file name: a line longer than LINE_LIMIT is read to its
  // end and dropped, with `too_long` set, so that the name can be asked again.
  std::string read_name_line(bool& too_long);
  // Waits for Enter: consumes one line, whatever was typed on it.
  void wait_enter();
  // One key press (ENTER_KEY for Enter), without Enter on a terminal.
  char read_key();
  // The first character of a typed line ('\0' for an empty line).
  char read_answer();

  // For the data matrix file read from the keyboard: the next character of the
  // input, '\n' at every line end, -1 at the end of input.
  int next_char();

 private:
  std::string next_token();
  bool fill();

  Console& console_;
  std::string line_;
  std::size_t pos_ = 0;
  bool pending_ = false;  // line_ holds unread characters from pos_ (and its line end)
};

}  // namespace varnock
