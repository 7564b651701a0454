#include "data/data_matrix_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace varnock {
namespace {

struct LayoutCase {
  const char* name;
  std::string text;
  int rows, columns, times;  // 0 0 0: no layout shown
};

TEST(DataMatrixScan, LayoutShownByTheLines) {
  const LayoutCase cases[] = {
      {"two times", "1 2 3\n4 5 6\n\n7 8 9\n1 2 3\n", 2, 3, 2},
      {"CR LF, blank lines around", "\r\n1 2\r\n3 4\r\n\r\n\r\n5 6\r\n7 8\r\n\r\n", 2, 2, 2},
      {"CR alone", "1 2\r3 4\r\r5 6\r7 8\r", 2, 2, 2},
      {"tabs and blanks", "\t1\t 2 \n 3 4\n", 2, 2, 1},
      {"Ctrl-Z ends the file",
       "1 2\n3 4\n\x1a"
       "5 6\n",
       2, 2, 1},
      {"lines of unequal length", "1 2\n3\n", 0, 0, 0},
      {"times of unequal length", "1\n2\n\n3\n", 0, 0, 0},
      {"21 columns", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21\n", 0, 0, 0},
      {"no values", "\n \n", 0, 0, 0},
  };
  for (const LayoutCase& c : cases) {
    const auto layout = shown_layout(scan_data_matrix(c.text));
    if (c.rows == 0) {
      EXPECT_FALSE(layout) << c.name;
      continue;
    }
    ASSERT_TRUE(layout) << c.name;
    EXPECT_EQ(layout->rows, c.rows) << c.name;
    EXPECT_EQ(layout->columns, c.columns) << c.name;
    EXPECT_EQ(layout->times, c.times) << c.name;
  }
}

struct FitCase {
  const char* name;
  std::string text;
  int rows, columns, times;
  LatticeFit::Kind kind;
  int line = 0, column = 0;  // of the first value not read
  int time = 0, row = 0;     // SKIPPED: the row whose line holds it
};

TEST(DataMatrixScan, HowTheReadingTakesTheValues) {
  const FitCase cases[] = {
      {"exact", "1 2\n3 4\n", 2, 2, 1, LatticeFit::EXACT},
      {"a row over two lines", "1\n2\n3\n4\n", 2, 2, 1, LatticeFit::EXACT},
      {"too few", "1 2\n3 4\n", 2, 2, 2, LatticeFit::TOO_FEW},
      {"surplus", "1 2\n3 4\n\n  5\n", 2, 2, 1, LatticeFit::SURPLUS, 4, 3},
      {"skipped after a row", "1 2 3\n4\n", 2, 2, 1, LatticeFit::SKIPPED, 1, 5, 1, 1},
      {"skipped in time 2", "1 2\n3 4\n5 6\n7 8 9\n", 2, 2, 2, LatticeFit::SKIPPED, 4, 5, 2, 2},
  };
  for (const FitCase& c : cases) {
    const LatticeFit fit = fit_lattice(scan_data_matrix(c.text), c.rows, c.columns, c.times);
    EXPECT_EQ(fit.kind, c.kind) << c.name;
    if (c.kind == LatticeFit::SURPLUS || c.kind == LatticeFit::SKIPPED) {
      EXPECT_EQ(fit.at.line, c.line) << c.name;
      EXPECT_EQ(fit.at.column, c.column) << c.name;
    }
    if (c.kind == LatticeFit::SKIPPED) {
      EXPECT_EQ(fit.time, c.time) << c.name;
      EXPECT_EQ(fit.row, c.row) << c.name;
    }
  }
}

TEST(DataMatrixScan, FirstValueThatIsNoNumberOrNoReal) {
  struct Case {
    std::string text;
    int line, column;
    std::string bad;
    bool out_of_range;
  };
  const Case cases[] = {
      {"1 2\n3 x4 y\n", 2, 3, "x4", false},
      {"1 1,5\n", 1, 3, "1,5", false},
      {"1\r\n-\r\n", 2, 1, "-", false},
      {"1 1e999\n", 1, 3, "1e999", true},
  };
  for (const Case& c : cases) {
    const DataMatrixScan scan = scan_data_matrix(c.text);
    ASSERT_TRUE(scan.has_bad_value) << c.text;
    EXPECT_EQ(scan.bad_place.line, c.line) << c.text;
    EXPECT_EQ(scan.bad_place.column, c.column) << c.text;
    EXPECT_EQ(scan.bad_text, c.bad);
    EXPECT_EQ(scan.bad_value_out_of_range, c.out_of_range) << c.text;
  }
  EXPECT_FALSE(scan_data_matrix("1 -2.5 +3E2 .5 6.\n").has_bad_value);
}

}  // namespace
}  // namespace varnock
