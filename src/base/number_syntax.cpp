#include "base/number_syntax.h"

#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace varnock {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The exact case of a decimal token in the grammar above: a mantissa of at
// most 2^53 and a power of ten of at most 10^22 are both binary64 numbers
// exactly, so one correctly rounded product or quotient of them is the
// correctly rounded value of the token (as std::from_chars gives it). False
// for any other token, which the caller reads otherwise.
bool exact_decimal(std::string_view token, double& value) {
  static constexpr double POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = token.data();
  const char* const last = p + token.size();
  bool negative = false;
  if (p != last && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::uint64_t mantissa = 0;
  int digits = 0;  // from the first that is not 0: at most 19 fit
  int scale = 0;   // the power of ten of the mantissa's last digit
  bool any = false;
  auto take = [&](char c) {
    if (mantissa != 0 || c != '0') ++digits;
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
    any = true;
  };
  while (p != last && is_digit(*p) && digits < 19)
    take(*p++);
  if (p != last && *p == '.') {
    ++p;
    while (p != last && is_digit(*p) && digits < 19) {
      take(*p++);
      --scale;
    }
  }
  if (!any) return false;
  if (p != last && (*p == 'e' || *p == 'E')) {
    ++p;
    bool below = false;
    if (p != last && (*p == '+' || *p == '-')) below = *p++ == '-';
    if (p == last) return false;
    int exponent = 0;
    while (p != last && is_digit(*p) && exponent < 1000)
      exponent = exponent * 10 + (*p++ - '0');
    scale += below ? -exponent : exponent;
  }
  if (p != last || mantissa > (std::uint64_t{1} << 53) || scale < -22 || scale > 22) return false;
  const double m = static_cast<double>(mantissa);
  const double v = scale < 0 ? m / POWERS[-scale] : m * POWERS[scale];
  value = negative ? -v : v;
  return true;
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
  if (exact_decimal(token, value)) return true;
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
