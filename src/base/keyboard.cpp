#include "base/keyboard.h"

#include <cmath>

#include "base/profile.h"
#include "base/console.h"
#include "base/number_syntax.h"
#include "base/runtime_error.h"

namespace varnock {

bool Keyboard::fill() {
  if (!console_.read_line(line_)) return false;
  if (line_.size() > LINE_LIMIT) {
    run_time_error(106, "invalid numeric format: a line of more than 4096 characters");
  }
  pos_ = 0;
  pending_ = true;
  return true;
}

std::string Keyboard::next_token() {
  for (;;) {
    if (!pending_ && !fill()) end_of_input();
    while (pos_ < line_.size() && static_cast<unsigned char>(line_[pos_]) <= 32)
      ++pos_;
    if (pos_ < line_.size()) break;
    pending_ = false;  // an empty rest of line: the number is awaited on the next
  }
  std::size_t start = pos_;
  while (pos_ < line_.size() && static_cast<unsigned char>(line_[pos_]) > 32)
    ++pos_;
  return line_.substr(start, pos_ - start);
}

std::int16_t Keyboard::read_whole() {
  long v = 0;
  if (!parse_whole(next_token(), v) || v < -32768 || v > 32767) {
    run_time_error(106, "invalid numeric format");
  }
  return static_cast<std::int16_t>(v);
}

long double Keyboard::read_real() {
  long double v = 0;
  if (!parse_real(next_token(), v)) run_time_error(106, "invalid numeric format");
  if (std::isinf(v)) run_time_error(205, "floating-point overflow");
  return v;
}

std::uint8_t Keyboard::read_flag() {
  std::string token = next_token();
  long v = 0;
  if constexpr (edition::SIGNED_FLAGS) {
    if (!parse_whole(token, v) || v < -32768 || v > 32767) {
      run_time_error(106, "invalid numeric format");
    }
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFF);
  }
  if (token.empty() || token[0] == '-' || !parse_whole(token, v) || v > 255) {
    run_time_error(106, "invalid numeric format");
  }
  return static_cast<std::uint8_t>(v);
}

void Keyboard::discard_line() {
  pending_ = false;
}

std::string Keyboard::read_text_line() {
  if (!pending_ && !fill()) end_of_input();
  std::string rest = line_.substr(pos_);
  pending_ = false;
  return rest;
}

std::string Keyboard::read_name_line(bool& too_long) {
  too_long = false;
  if (pending_) return read_text_line();
  std::string line;
  if (!console_.read_line(line)) end_of_input();
  // The console hands a long line over in pieces of LINE_LIMIT + 1
  // characters; the last piece is shorter.
  while (line.size() > LINE_LIMIT) {
    too_long = true;
    if (!console_.read_line(line)) break;
  }
  return too_long ? std::string() : line;
}

void Keyboard::wait_enter() {
  if (pending_) {
    pending_ = false;
    return;
  }
  if (!fill()) end_of_input();
  pending_ = false;
}

char Keyboard::read_key() {
  pending_ = false;
  char key = 0;
  if (!console_.read_key(key)) end_of_input();
  return key;
}

char Keyboard::read_answer() {
  std::string line = read_text_line();
  return line.empty() ? '\0' : line[0];
}

int Keyboard::next_char() {
  if (!pending_ && !fill()) return -1;
  if (pos_ < line_.size()) return static_cast<unsigned char>(line_[pos_++]);
  pending_ = false;
  return '\n';
}

}  // namespace varnock
