#include "base/real6.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

#include "base/runtime_error.h"

namespace varnock {
namespace {

using Bytes = std::array<unsigned char, Real6::FILE_BYTES>;

Bytes encode(const Real6& r) {
  Bytes b{};
  r.encode(b.data());
  return b;
}

std::string hex(const Bytes& b) {
  std::string s;
  char part[4];
  for (unsigned char c : b) {
    std::snprintf(part, sizeof part, "%02X ", c);
    s += part;
  }
  return s;
}

long double two_to(int n) {
  return std::ldexp(1.0L, n);
}

struct Case {
  const char* what;
  long double input;
  long double stored;  // the value the 6-byte real holds after rounding
  Bytes bytes;         // byte 0 exponent + 129, bytes 1..5 fraction LSB first, sign bit 7 of byte 5
};

// Worked by hand: a value 2^e * (1 + f / 2^39) has byte 0 = e + 129 and the
// 39-bit f in bytes 1..5, least significant byte first.
const Case CASES[] = {
    // 1 = 2^0 * (1 + 0): exponent byte 0 + 129 = 0x81, fraction 0.
    {"one", 1.0L, 1.0L, {0x81, 0, 0, 0, 0, 0}},
    // -1: as 1, with the sign in bit 7 of byte 5.
    {"minus one", -1.0L, -1.0L, {0x81, 0, 0, 0, 0, 0x80}},
    // 80 = 2^6 * 1.25: byte 0 = 135 = 0x87; f = 0.25 * 2^39 = 2^37 = 0x20_0000_0000.
    {"eighty", 80.0L, 80.0L, {0x87, 0, 0, 0, 0, 0x20}},
    // 0.1 = 2^-4 * 1.6: byte 0 = 125 = 0x7D; f = 0.6 * 2^39 = 0x4C_CCCC_CCCC.CC..., which
    // rounds up to 0x4C_CCCC_CCCD; the value held is 2^-4 * (1 + 0x4CCCCCCCCD / 2^39).
    {"one tenth", 0.1L, 0x1.999999999Ap-4L, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
    // 1/3 = 2^-2 * 4/3: byte 0 = 127 = 0x7F; f = 2^39 / 3 = 0x2A_AAAA_AAAA.AA..., rounded up
    // to 0x2A_AAAA_AAAB.
    {"one third", 1.0L / 3.0L, 0x1.5555555556p-2L, {0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}},
    // Byte order: f = 0x01_0203_0405 lies in bytes 1..5 as 05 04 03 02 01.
    {"fraction byte order",
     1.0L + 0x0102030405p-39L,
     1.0L + 0x0102030405p-39L,
     {0x81, 0x05, 0x04, 0x03, 0x02, 0x01}},
    // The largest value: 2^126 * (2 - 2^-39): byte 0 = 255, all 39 fraction bits set.
    {"largest",
     two_to(127) - two_to(87),
     two_to(127) - two_to(87),
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    {"most negative",
     -(two_to(127) - two_to(87)),
     -(two_to(127) - two_to(87)),
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    // The smallest value: 2^-128: byte 0 = 1, fraction 0.
    {"smallest", two_to(-128), two_to(-128), {0x01, 0, 0, 0, 0, 0}},
    {"smallest negative", -two_to(-128), -two_to(-128), {0x01, 0, 0, 0, 0, 0x80}},
    // 2 - 2^-41 = 2^0 * (1 + (2^39 - 1/4) / 2^39): f rounds up to 2^39, a carry into the
    // next exponent: 2 = 2^1 * 1, byte 0 = 130.
    {"rounds up into the next exponent", 2.0L - two_to(-41), 2.0L, {0x82, 0, 0, 0, 0, 0}},
    // 1 + 2^-40: f = 1/2 exactly, a tie; f rounds to the even 0.
    {"tie to even, down", 1.0L + two_to(-40), 1.0L, {0x81, 0, 0, 0, 0, 0}},
    // 1 + 3 * 2^-40: f = 3/2, a tie; rounds to the even 2.
    {"tie to even, up", 1.0L + 3 * two_to(-40), 1.0L + two_to(-38), {0x81, 0x02, 0, 0, 0, 0}},
    // 1 + 2^-40 + 2^-60: f = 1/2 + 2^-21, just above the tie: rounds up to 1.
    {"just above a tie",
     1.0L + two_to(-40) + two_to(-60),
     1.0L + two_to(-39),
     {0x81, 0x01, 0, 0, 0, 0}},
    // Below 2^-128 the value is stored as 0: all six bytes 0.
    {"half the smallest", two_to(-129), 0.0L, {0, 0, 0, 0, 0, 0}},
    {"three quarters of the smallest", 0.75L * two_to(-128), 0.0L, {0, 0, 0, 0, 0, 0}},
    {"negative below the smallest", -two_to(-129), 0.0L, {0, 0, 0, 0, 0, 0}},
    // 2^-128 * (1 - 2^-50) lies below 2^-128, though its significand would round up to
    // 2^-128: it is stored as 0 all the same.
    {"just below the smallest", two_to(-128) - two_to(-178), 0.0L, {0, 0, 0, 0, 0, 0}},
    {"far below the smallest", two_to(-16000), 0.0L, {0, 0, 0, 0, 0, 0}},
    {"zero", 0.0L, 0.0L, {0, 0, 0, 0, 0, 0}},
};

TEST(Real6, StoresRoundsAndEncodesTheSixByteLayout) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.what);
    const Real6 r = c.input;
    EXPECT_EQ(static_cast<long double>(r), c.stored);
    const Bytes b = encode(r);
    EXPECT_EQ(hex(b), hex(c.bytes));
    EXPECT_EQ(static_cast<long double>(Real6::decode(c.bytes.data())), c.stored);
  }
}

TEST(Real6, AnExponentByteOfZeroDecodesAsZeroWhateverTheFraction) {
  const Bytes b = {0, 0x12, 0x34, 0x56, 0x78, 0x9A};
  EXPECT_EQ(static_cast<long double>(Real6::decode(b.data())), 0.0L);
}

TEST(Real6, CompoundAssignmentRoundsTheResultOnce) {
  // 1 + 2^-41 is 1 + a quarter of the last place: rounds back to 1.
  Real6 a = 1.0L;
  a += two_to(-41);
  EXPECT_EQ(static_cast<long double>(a), 1.0L);
}

TEST(Real6DeathTest, AMagnitudeOfTwoToThe127StopsWithOverflow205) {
  struct Overflow {
    const char* what;
    long double value;
  };
  // 2^127 itself; its negative; and 2^126 * (2 - 2^-41), whose fraction rounds up into
  // 2^127.
  const Overflow cases[] = {
      {"two to the 127", two_to(127)},
      {"minus two to the 127", -two_to(127)},
      {"rounds up to two to the 127", two_to(127) - two_to(85)},
  };
  for (const Overflow& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          install_fault_traps();
          volatile long double sink = Real6(c.value);
          (void)sink;
          std::fputs("stored without a fault", stderr);
        },
        ::testing::ExitedWithCode(205), "");
  }
}

TEST(Real6DeathTest, AnOverflowInTheExpressionIsReportedAtTheStore) {
  // 2^120 * 2^10 = 2^130 is fine in extended precision, too large for the 6-byte real.
  EXPECT_EXIT(
      {
        install_fault_traps();
        volatile long double big = two_to(120);
        Real6 r = 1.0L;
        r = big * 1024.0L;
        std::fputs("stored without a fault", stderr);
      },
      ::testing::ExitedWithCode(205), "");
}

}  // namespace
}  // namespace varnock
