#include "base/whole_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "base/memory.h"

namespace varnock {

bool read_whole_file(const std::string& name, std::string& text, int& error) {
  text.clear();
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) {
    error = errno;
    return false;
  }
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    text.append(buffer, got);
  const bool failed = std::ferror(f) != 0;
  error = errno;
  std::fclose(f);
  return !failed;
}

BoundedRead read_bounded_file(const std::string& name, std::size_t limit, std::string& text,
                              int& error, int threads) {
  text.clear();
  std::FILE* f = std::fopen(name.c_str(), "rbe");
  if (f == nullptr) {
    error = errno;
    return BoundedRead::FAILED;
  }
  // A regular file's length is known: its bytes are read straight into one
  // allocation, its pages mapped on `threads` threads first; the loop below
  // then finds its end (or the bytes it has grown by since).
  struct stat st {};
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const std::size_t size = std::min(static_cast<std::size_t>(st.st_size), limit);
    text.reserve(size + 1);
    populate_pages(text.data(), size + 1, threads);
    text.resize(size);
    text.resize(std::fread(text.data(), 1, size, f));
  }
  char buffer[65536];
  BoundedRead outcome = BoundedRead::READ;
  for (;;) {
    const std::size_t room = limit - text.size();
    // One byte beyond the limit tells a file of exactly `limit` bytes from a
    // longer one.
    const std::size_t want = room < sizeof buffer ? room + 1 : sizeof buffer;
    const std::size_t got = std::fread(buffer, 1, want, f);
    if (got == 0) break;
    if (got > room) {
      text.append(buffer, room);
      outcome = BoundedRead::TOO_LONG;
      break;
    }
    text.append(buffer, got);
  }
  if (outcome == BoundedRead::READ && std::ferror(f) != 0) {
    error = errno;
    outcome = BoundedRead::FAILED;
  }
  std::fclose(f);
  return outcome;
}

std::size_t first_long_line(std::string_view text, std::size_t limit) {
  std::size_t line = 1, length = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      length = 0;
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte of a code point
    if (++length > limit) return line;
  }
  return 0;
}

std::string too_long_text(std::size_t limit) {
  return "more than " + std::to_string(limit / (1024 * 1024)) +
         " MiB; no input of the program is that long";
}

std::string long_line_text(std::size_t line, std::size_t limit) {
  return "line " + std::to_string(line) + " is longer than " + std::to_string(limit) +
         " characters";
}

}  // namespace varnock
