// The blank-delimited values of a data matrix file's text, with their places.
#pragma once

#include <cstddef>
#include <string_view>

namespace varnock {

// Calls visit(token, line, column, line_start) for every value of `text` in
// order: a value is a run of characters above the blank (code 32); lines end
// with LF, CR or CR LF; a Ctrl-Z ends the text. `line` and `column` count from
// 1 and `line_start` is the offset of the value's line. The scan stops early
// when visit returns false.
template <class Visit>
void for_each_data_token(std::string_view text, Visit&& visit) {
  constexpr unsigned char CTRL_Z = 26;
  int line = 1;
  std::size_t line_start = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == CTRL_Z) break;
    if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      ++i;
      ++line;
      line_start = i;
      continue;
    }
    if (c <= 32) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < n && static_cast<unsigned char>(text[i]) > 32)
      ++i;
    if (!visit(text.substr(start, i - start), line, static_cast<int>(start - line_start) + 1,
               line_start)) {
      return;
    }
  }
}

}  // namespace varnock
