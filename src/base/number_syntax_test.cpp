#include "base/number_syntax.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace varnock {
namespace {

// Every token the grammar takes reads as strtod rounds it, to the bit; every
// other is refused. The table holds the edges of the exact decimal case (2^53
// and one more, 10^22 and 10^23, 19 and 20 digits, leading and trailing
// zeros, signed zeros) and the spellings of the grammar; seeded random
// decimals of 1 to 20 digits with exponents from -30 to 30 cover the rest.
TEST(NumberSyntax, Binary64ReadingIsCorrectlyRoundedInTheGrammar) {
  std::vector<std::string> tokens = {
      "0", "-0", "+0", "-0.0", "0e5", "-0e-400", ".5", "5.", "+.5e1", "-5.e-1",
      "52.726", "9007199254740992", "9007199254740993", "-9007199254740993.0",
      "1e22", "1e23", "1e-22", "1e-23", "123456789e-30", "4.35e15",
      "1234567890123456789", "12345678901234567890", "0.1234567890123456789",
      "00000000000000000000000012.5", "1.50000000000000000000000", "1e308", "1e309",
      "4.9e-324", "2e-324", "1E+5", "7e0000000000000000001"};
  std::mt19937_64 random(2026);
  for (int i = 0; i < 20000; ++i) {
    const int length = static_cast<int>(random() % 20) + 1;
    std::string digits;
    for (int d = 0; d < length; ++d)
      digits += static_cast<char>('0' + random() % 10);
    const std::size_t point = random() % (digits.size() + 1);
    std::string token = (random() % 2 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point);
    if (random() % 2) token += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
    tokens.push_back(token);
  }
  for (const std::string& token : tokens) {
    SCOPED_TRACE(token);
    double value = 0;
    ASSERT_TRUE(is_real_syntax(token));
    ASSERT_TRUE(parse_real64(token, value));
    const double expected = std::strtod(token.c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " " << expected;
  }
  for (const char* token : {"", ".", "+", "-", "e5", ".e5", "1e", "1e+", "1e5.5", "+-1", "--1",
                            "1..2", "1.2.3", "0x10", "inf", "nan", "1,5", "1 5", "5d"}) {
    SCOPED_TRACE(token);
    double value = 0;
    EXPECT_FALSE(parse_real64(token, value));
    EXPECT_FALSE(is_real_syntax(token));
  }
}

}  // namespace
}  // namespace varnock
