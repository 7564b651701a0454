#include "base/number_syntax.h"

#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace varnock {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool is_real_syntax(std::string_view token) {
  std::size_t i = 0, n = token.size();
  if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < n && is_digit(token[i]))
    ++i, ++int_digits;
  if (i < n && token[i] == '.') {
    ++i;
    while (i < n && is_digit(token[i]))
      ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return false;
  if (i < n && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < n && is_digit(token[i]))
      ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == n;
}

bool parse_real(std::string_view token, long double& value) {
  if (!is_real_syntax(token)) return false;
  std::string text(token);
  // strtold accepts exactly this grammar (and more); underflow gives 0 or a
  // tiny value, overflow an infinity.
  value = std::strtold(text.c_str(), nullptr);
  return true;
}

bool parse_real64(std::string_view token, double& value) {
  const char* first = token.data();
  const char* last = first + token.size();
  // After its sign, std::from_chars takes just this syntax, but for the words
  // inf and nan (which begin with a letter) and a second sign: a token it
  // reads whole and in range needs no other look.
  const char* lead = first;
  if (lead != last && (*lead == '+' || *lead == '-')) ++lead;
  if (lead != last && (is_digit(*lead) || *lead == '.')) {
    double v = 0;
    const auto [end, error] = std::from_chars(first + (*first == '+' ? 1 : 0), last, v);
    if (error == std::errc{} && end == last) {
      value = v;
      return true;
    }
  }
  if (!is_real_syntax(token)) return false;
  if (*first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc::result_out_of_range) {
    // Beyond the range of binary64, or below its smallest: as strtod rounds it
    // (an infinity, or 0 or a subnormal).
    value = std::strtod(std::string(token).c_str(), nullptr);
  }
  return true;
}

bool parse_whole(std::string_view token, long& value) {
  std::size_t i = 0, n = token.size();
  bool negative = false;
  if (i < n && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  if (i == n) return false;
  long v = 0;
  for (; i < n; ++i) {
    if (!is_digit(token[i])) return false;
    if (v < 1000000000L) v = v * 10 + (token[i] - '0');
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace varnock
