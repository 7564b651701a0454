#include "base/notation.h"

#include <charconv>
#include <cstdio>

namespace varnock {
namespace {

std::string pad_left(const std::string& text, int w) {
  const int size = static_cast<int>(text.size());
  return size < w ? std::string(static_cast<std::size_t>(w - size), ' ') + text : text;
}

}  // namespace

std::string fixed(long double x, int w, int d) {
  // Fixed notation of a large long double needs many digits; ask for the length.
  const int n = std::snprintf(nullptr, 0, "%.*Lf", d, x);
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"  // the buffer is sized by the first call
  std::snprintf(text.data(), text.size(), "%.*Lf", d, x);
#pragma GCC diagnostic pop
  text.resize(static_cast<std::size_t>(n));
  // A value that rounds to zero is written without its sign.
  if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);
  }
  return pad_left(text, w);
}

std::string integer(long n, int w) {
  return pad_left(std::to_string(n), w);
}

std::string shortest_text(double x) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

}  // namespace varnock
