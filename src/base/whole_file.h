// Reading a whole (small) input file into memory, within the bounds every
// reader of the programs keeps: at most INPUT_BYTES_LIMIT bytes, and no line
// of more than INPUT_LINE_LIMIT characters. A FIFO is read like a file (the
// read waits for its writer); a device that never ends (/dev/zero) stops at
// the byte limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnock {

// 64 MiB: far beyond any data or parameter file of the lattices the programs
// take; the same limit as the data matrix file's reader.
inline constexpr std::size_t INPUT_BYTES_LIMIT = 64u * 1024 * 1024;
// The longest line (and value) any reader takes, its line end not counted.
inline constexpr std::size_t INPUT_LINE_LIMIT = 4096;

// The bytes of the file `name` in `text`; false, with the system's error number
// in `error`, when it cannot be opened or read. No bound.
bool read_whole_file(const std::string& name, std::string& text, int& error);

enum class BoundedRead {
  READ,      // all of the file is in `text`
  FAILED,    // the system's number in `error`
  TOO_LONG,  // the file holds more than `limit` bytes; `text` holds the first
};
// A large regular file's memory is made ready on up to `threads` threads.
BoundedRead read_bounded_file(const std::string& name, std::size_t limit, std::string& text,
                              int& error, int threads = 1);

// The number (from 1) of the first line of `text` longer than `limit`
// characters (UTF-8 code points; a CR before the LF not counted); 0 when
// there is none.
std::size_t first_long_line(std::string_view text, std::size_t limit = INPUT_LINE_LIMIT);

// The message of a refused bounded read, as every reader words it:
// "more than 64 MiB; ..." and "line N is longer than 4096 characters".
std::string too_long_text(std::size_t limit);
std::string long_line_text(std::size_t line, std::size_t limit = INPUT_LINE_LIMIT);

}  // namespace varnock
