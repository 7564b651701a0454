#include "base/notation.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

struct FixedCase {
  long double x;
  int w, d;
  const char* text;
};

TEST(Notation, FixedFormsOfTheReports) {
  const FixedCase cases[] = {
      {0.5L, 4, 2, "0.50"},        // fills the four characters
      {80.0L, 4, 2, "80.00"},      // the field grows to five
      {-0.25L, 8, 4, " -0.2500"},  // one blank, then seven characters
      {3.0L, 4, 0, "   3"},        // no decimal point with 0 decimals
      {12.3456789L, 8, 4, " 12.3457"},
      {-100.5L, 8, 4, "-100.5000"},   // grows, no blank before it
      {2.0L, 2, 4, "2.0000"},         // fixed 2.4 always grows
      {-0.00001L, 8, 4, "  0.0000"},  // rounds to zero: no sign
      {1267650600228229401496703205376.0L, 2, 1,
       "1267650600228229401496703205376.0"},  // 2^100: never exponent notation
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(fixed(c.x, c.w, c.d), c.text) << static_cast<double>(c.x);
  }
}

TEST(Notation, IntegerForms) {
  EXPECT_EQ(integer(7, 2), " 7");
  EXPECT_EQ(integer(-1, 2), "-1");
  EXPECT_EQ(integer(123, 2), "123");
  EXPECT_EQ(integer(-3, 0), "-3");
  EXPECT_EQ(integer(1, 4), "   1");
}

}  // namespace
}  // namespace varnock
