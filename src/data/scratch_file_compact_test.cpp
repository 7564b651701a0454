// The compact edition's scratch record layout: the 6-byte real (byte 0 the
// exponent biased by 129, bytes 1..5 the fraction least significant first, bit 7
// of byte 5 the sign), element [i, j] at ((i - 1) * 29 + (j + 8)) * 6.
#include <gtest/gtest.h>

#include <string>

#include "data/data_test_support.h"

namespace varnock {
namespace {

using testing::read_file;
using testing::ReadDataTest;
using testing::write_file;

std::string bytes_at(const std::string& file, std::size_t at) {
  return file.substr(at, 6);
}

TEST_F(ReadDataTest, CompactRecordsHoldSixByteRealsAtTheirBytePositions) {
  set_quiet_run(2, 3, 2);
  write_data("1 2 3\n4 5 6\n7 8 9\n10 -2.5 12\n");
  read_data();
  const std::string temp1 = scratch1();
  ASSERT_EQ(temp1.size(), 2u * 3480u);
  // Record 1, [2, 2]: 3480 + (29 + 10) * 6 = 3714. -2.5 = -1.25 * 2^1: exponent
  // 130 = 0x82, fraction .25 * 2^39 = 2^37 (bit 5 of byte 5), sign bit 7: 0xA0.
  EXPECT_EQ(bytes_at(temp1, 3714), std::string("\x82\x00\x00\x00\x00\xA0", 6));
  // Record 1, [2, 3]: 3480 + (29 + 11) * 6 = 3720. 12 = 1.5 * 2^3: 0x84, 2^38: 0x40.
  EXPECT_EQ(bytes_at(temp1, 3720), std::string("\x84\x00\x00\x00\x00\x40", 6));
  // Record 0, [1, 1]: (0 + 9) * 6 = 54. 1 = 2^0: 0x81; margin [1, 0] before it is 0.
  EXPECT_EQ(bytes_at(temp1, 54), std::string("\x81\x00\x00\x00\x00\x00", 6));
  EXPECT_EQ(bytes_at(temp1, 48), std::string(6, '\0'));
}

}  // namespace
}  // namespace varnock
