#include "base/whole_file.h"

#include <gtest/gtest.h>

#include "helpers/scripted_console.h"

namespace varnock {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(BoundedRead, StopsAtTheLimitAndFindsLongLines) {
  TempDir dir;
  write_file("small", "12345");
  std::string text;
  int error = 0;
  EXPECT_EQ(read_bounded_file("small", 5, text, error), BoundedRead::READ);
  EXPECT_EQ(text, "12345");
  EXPECT_EQ(read_bounded_file("small", 4, text, error), BoundedRead::TOO_LONG);
  EXPECT_EQ(read_bounded_file("/dev/zero", 1 << 20, text, error), BoundedRead::TOO_LONG);
  EXPECT_EQ(text.size(), 1u << 20);
  EXPECT_EQ(read_bounded_file("missing", 10, text, error), BoundedRead::FAILED);
  EXPECT_EQ(error, ENOENT);

  // A file of 3 MiB and 5 bytes, its pages made ready on 4 threads: read
  // whole, and cut at a limit one byte short of it.
  std::string large(3 * 1024 * 1024 + 5, ' ');
  for (std::size_t i = 0; i < large.size(); ++i)
    large[i] = static_cast<char>('a' + (i * 7919) % 26);
  write_file("large", large);
  EXPECT_EQ(read_bounded_file("large", large.size(), text, error, 4), BoundedRead::READ);
  EXPECT_TRUE(text == large);
  EXPECT_EQ(read_bounded_file("large", large.size() - 1, text, error, 4), BoundedRead::TOO_LONG);
  EXPECT_TRUE(text == large.substr(0, large.size() - 1));

  EXPECT_EQ(first_long_line("ab\ncd\n", 2), 0u);
  EXPECT_EQ(first_long_line("ab\ncde\n", 2), 2u);
  EXPECT_EQ(first_long_line("ab\r\n", 2), 0u);
  EXPECT_EQ(first_long_line("\xc3\xa9\xc3\xa9\n", 2), 0u);  // two characters, four bytes
}

}  // namespace
}  // namespace varnock
