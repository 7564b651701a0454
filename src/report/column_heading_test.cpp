#include "report/column_heading.h"

#include <gtest/gtest.h>

#include <string>

#include "base/profile.h"
#include "helpers/scripted_console.h"

namespace varnock {
namespace {

using testing::ProgramTest;
using testing::split_lines;

class ColumnHeadingTest : public ProgramTest {};

TEST_F(ColumnHeadingTest, SpaceTimeBlockForTemporalLagTwoSpatialLagThree) {
  p.MAX_TEMP_LAG = 2;
  p.MAX_SPACE_LAG = 3;
  COLUMN_HEADING(p);

  // The number line: 8 blanks, then per order "   " + the order in 2 + "   ",
  // so 0 stands in character 13, 1 in 21, 2 in 29, 3 in 37; 8 * (3 + 2) = 40
  // characters in all, and a rule of as many dashes.
  const std::string expected =
      "\n"
      "Temporal\n"
      "lag order                       Spatial lag order\n"
      "            0       1       2       3   \n"
      "----------------------------------------\n";
  EXPECT_EQ(results(), expected);
  EXPECT_EQ(console.output(), expected);

  const auto lines = split_lines(expected);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2].find("Spatial lag order"), 32u);  // character 33
  EXPECT_EQ(lines[3].size(), 40u);
  EXPECT_EQ(lines[3][12], '0');
  EXPECT_EQ(lines[3].substr(19, 2), " 1");
  EXPECT_EQ(lines[3].substr(35, 2), " 3");
}

TEST_F(ColumnHeadingTest, SpatialCaptionWithOnlyLagZero) {
  // A temporal lag order of 0 or below gives the one-line caption; the number
  // line for order 0 alone is 8 + 8 = 16 characters, the digit in character 13.
  const std::string expected =
      "\n"
      "                                Spatial lag order\n"
      "            0   \n"
      "----------------\n";
  p.MAX_SPACE_LAG = 0;
  for (std::int16_t k : {0, -1}) {
    p.MAX_TEMP_LAG = k;
    console.clear_output();
    COLUMN_HEADING(p);
    EXPECT_EQ(console.output(), expected) << "temporal lag order " << k;
  }
  EXPECT_EQ(results(), expected + expected);
}

TEST_F(ColumnHeadingTest, RuleIsCutAtEightyCharacters) {
  // Number line 8 * (L + 2) characters; the rule as long, but never above 80.
  struct Case {
    std::int16_t lag;
    std::size_t numbers, dashes;
  };
  const Case cases[] = {{7, 72, 72}, {8, 80, 80}, {9, 88, 80}, {10, 96, 80}};
  p.MAX_TEMP_LAG = 1;
  for (const Case& c : cases) {
    if (c.lag > edition::SPACE_LAG_LIMIT) continue;  // orders this edition never reaches
    p.MAX_SPACE_LAG = c.lag;
    console.clear_output();
    COLUMN_HEADING(p);
    const auto lines = split_lines(console.output());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3].size(), c.numbers) << "lag " << c.lag;
    EXPECT_EQ(lines[4], std::string(c.dashes, '-')) << "lag " << c.lag;
    // The last order's number sits in characters 8l + 12 and 8l + 13.
    EXPECT_EQ(lines[3].substr(8 * c.lag + 11, 2), (c.lag < 10 ? " " : "") + std::to_string(c.lag));
    EXPECT_EQ(lines[3].back(), ' ');  // trailing blanks are kept
  }
}

}  // namespace
}  // namespace varnock
