// The console edition's scratch record layout: binary64, least significant
// byte first, element [i, j] at ((i - 1) * 29 + (j + 8)) * 8.
#include <gtest/gtest.h>

#include <string>

#include "data/data_test_support.h"

namespace varnock {
namespace {

using testing::read_file;
using testing::ReadDataTest;
using testing::write_file;

std::string bytes_at(const std::string& file, std::size_t at) {
  return file.substr(at, 8);
}

TEST_F(ReadDataTest, ConsoleRecordsHoldBinary64AtTheirBytePositions) {
  set_quiet_run(2, 3, 2);
  write_data("1 2 3\n4 5 6\n7 8 9\n10 -2.5 12\n");
  read_data();
  const std::string temp1 = scratch1();
  ASSERT_EQ(temp1.size(), 2u * 4640u);
  // Record 1, [2, 2]: 4640 + (29 + 10) * 8 = 4952. -2.5 = -1.25 * 2^1: sign 1,
  // exponent 1023 + 1 = 0x400, fraction .25 = 0x4000000000000: 0xC004000000000000.
  EXPECT_EQ(bytes_at(temp1, 4952), std::string("\x00\x00\x00\x00\x00\x00\x04\xC0", 8));
  // Record 1, [2, 3]: 4640 + (29 + 11) * 8 = 4960. 12 = 1.5 * 2^3: 0x4028000000000000.
  EXPECT_EQ(bytes_at(temp1, 4960), std::string("\x00\x00\x00\x00\x00\x00\x28\x40", 8));
  // Record 0, [1, 1]: (0 + 9) * 8 = 72. 1 = 0x3FF0000000000000; margin [1, 0] before it is 0.
  EXPECT_EQ(bytes_at(temp1, 72), std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8));
  EXPECT_EQ(bytes_at(temp1, 64), std::string(8, '\0'));
}

}  // namespace
}  // namespace varnock
