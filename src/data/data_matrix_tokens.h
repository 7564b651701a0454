// The blank-delimited values of a data matrix file's text, with their places.
#pragma once

#include <cstddef>
#include <string_view>

namespace varnock {

// How a scan of part of a text ended.
struct TokenScanEnd {
  int line_ends = 0;       // line ends passed (LF, CR or CR LF each one)
  bool ctrl_z = false;     // a Ctrl-Z ended the text
  bool stopped = false;    // visit returned false
};

// Calls visit(token, line, column, line_start) for every value of
// text[begin, end) in order, where `begin` starts a line: a value is a run of
// characters above the blank (code 32); lines end with LF, CR or CR LF; a
// Ctrl-Z ends the text. `line` counts from 1 at `begin`, `column` from 1 on
// its line, and `line_start` is the offset of the value's line in `text`. The
// scan stops early when visit returns false. `end` must not split a CR LF.
template <class Visit>
TokenScanEnd scan_data_tokens(std::string_view text, std::size_t begin, std::size_t end,
                              Visit&& visit) {
  constexpr unsigned char CTRL_Z = 26;
  TokenScanEnd done;
  std::size_t line_start = begin;
  std::size_t i = begin;
  const char* const s = text.data();
  while (i < end) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c > 32) {
      const std::size_t start = i;
      while (i < end && static_cast<unsigned char>(s[i]) > 32)
        ++i;
      if (!visit(std::string_view(s + start, i - start), done.line_ends + 1,
                 static_cast<int>(start - line_start) + 1, line_start)) {
        done.stopped = true;
        return done;
      }
      continue;
    }
    if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < end && s[i + 1] == '\n') ++i;
      ++i;
      ++done.line_ends;
      line_start = i;
      continue;
    }
    if (c == CTRL_Z) {
      done.ctrl_z = true;
      return done;
    }
    ++i;
  }
  return done;
}

// The whole text, from its first line.
template <class Visit>
void for_each_data_token(std::string_view text, Visit&& visit) {
  scan_data_tokens(text, 0, text.size(), visit);
}

}  // namespace varnock
