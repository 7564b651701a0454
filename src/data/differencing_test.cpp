#include "data/differencing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data_test_support.h"

namespace varnock {
namespace {

using testing::element;
using testing::read_file;
using testing::ReadDataTest;
using testing::record_values;
using testing::split_lines;
using testing::write_file;

using Values = std::vector<long double>;

TEST(DifferencedCell, TakesTheNeighbourMeansOfTheLaterTimeFirst) {
  // Cell (1, 1) is 1 at time t and 4 at t + 1; the given neighbour sum is 3
  // times cell (1, 2) over a count of 3, so the means are m1 = 2 and m2 = 8.
  SPACE L1{}, L2{};
  L1(1, 1) = 1;
  L1(1, 2) = 2;
  L2(1, 1) = 4;
  L2(1, 2) = 8;
  int calls = 0;
  const LagOneSum neighbours = [&](const SPACE& lattice, std::int16_t, std::int16_t, REAL& SUM,
                                   std::int16_t& COUNT) {
    ++calls;
    SUM = 3 * static_cast<long double>(lattice(1, 2));
    COUNT = 3;
  };
  struct Case {
    bool temp_diff, space_diff;
    long double expected;
    int calls;
  };
  const Case cases[] = {
      {true, false, 4 - 1, 0},             // x(t+1) - x(t)
      {false, true, 1 - 2, 1},             // x(t) - m(t)
      {true, true, ((4 - 1) - 8) + 2, 2},  // m(t+1) taken away, m(t) added back
  };
  for (const Case& c : cases) {
    calls = 0;
    const REAL got = differenced_cell(c.temp_diff, c.space_diff, L1, L2, neighbours, 1, 1);
    EXPECT_EQ(static_cast<long double>(got), c.expected) << c.temp_diff << c.space_diff;
    EXPECT_EQ(calls, c.calls) << c.temp_diff << c.space_diff;
  }
}

class DifferencingTest : public ReadDataTest {
 protected:
  // A later run without transformation, so that only the table with
  // differencing is written; one Enter for its pause.
  void run_differencing(int rows, int columns, int times, bool temp_diff, bool space_diff,
                        const std::string& data) {
    set_run(rows, columns, times, 0, temp_diff, space_diff);
    p.FIRST_TIME = false;
    write_data(data);
    console.add_input("\n");
    read_data();
  }
};

TEST_F(DifferencingTest, TemporalDifferencingOfNineTimes) {
  // Cell k (1..4 in reading order) holds k t^2 at time t, so the differenced
  // lattice of reduced time t is k (2t + 1): mean 2.5 (2t + 1), S2 = 30 (2t + 1)^2,
  // variance 7.5 (2t + 1)^2 - 6.25 (2t + 1)^2 = 1.25 (2t + 1)^2, ratio 0.5 (2t + 1).
  std::string data;
  for (int t = 1; t <= 9; ++t) {
    data += std::to_string(t * t) + " " + std::to_string(2 * t * t) + "\n" +
            std::to_string(3 * t * t) + " " + std::to_string(4 * t * t) + "\n";
  }
  run_differencing(2, 2, 9, true, false, data);
  EXPECT_EQ(p.TIME, 8);

  // Grand: mean 2.5 * (3 + 5 + ... + 17) / 8 = 2.5 * 80 / 8 = 25; variance
  // 30 * (9 + 25 + 49 + 81 + 121 + 169 + 225 + 289) / 32 - 625 = 30 * 968 / 32 - 625 = 282.5.
  const std::vector<std::string> expected = {
      "ASPATIAL STATISTICS WITH DIFFERENCING",
      "",
      "Transformation used: None",
      "First temp diff operator used: TRUE",
      "First space diff operator used: FALSE",
      "",
      "------------------ sample ------------------",
      " time   Mean    Variance    Ratio      SS",
      "--------------------------------------------",
      "  2    7.5000     11.25      1.50      270.00",
      "  3   12.5000     31.25      2.50      750.00",
      "  4   17.5000     61.25      3.50     1470.00",
      "  5   22.5000    101.25      4.50     2430.00",
      "  6   27.5000    151.25      5.50     3630.00",
      "  7   32.5000    211.25      6.50     5070.00",
      "  8   37.5000    281.25      7.50     6750.00",
      "  9   42.5000    361.25      8.50     8670.00",
      "",
      "",
      "          Grand mean =    25.0000",
      "          Grand var  =   282.5000",
      "",
      "",
      "",
      "",
  };
  EXPECT_EQ(split_lines(results()), expected);
  EXPECT_EQ(console.output().find(" Press <Enter> to continue.\n<CLEAR>"),
            console.output().size() - 35);
  EXPECT_EQ(static_cast<long double>(p.GRAND_MEAN), 25.0L);
  EXPECT_EQ(static_cast<long double>(p.MEAN[8]), 42.5L);

  // Nine records in each file: 0..7 the differences, 8 still time 9 (k * 81).
  const std::string temp1 = scratch1();
  ASSERT_EQ(temp1.size(), 9u * RECORD_SIZE);
  EXPECT_EQ(scratch2(), temp1);
  for (int r = 0; r < 8; ++r) {
    const long double d = 2 * (r + 1) + 1;
    EXPECT_EQ(record_values(temp1, r, 2, 2), (Values{d, 2 * d, 3 * d, 4 * d})) << r;
  }
  EXPECT_EQ(record_values(temp1, 8, 2, 2), (Values{81, 162, 243, 324}));
}

TEST_F(DifferencingTest, ConstantLatticesWithSpatialDifferencingGiveZeros) {
  // Every cell of time t holds 7t; each rook neighbour mean is 7t too.
  std::string data;
  for (int t = 1; t <= 9; ++t) {
    for (int r = 0; r < 3; ++r) {
      const std::string v = std::to_string(7 * t);
      data += v + " " + v + " " + v + "\n";
    }
  }
  run_differencing(3, 3, 9, false, true, data);
  EXPECT_EQ(p.TIME, 9);
  const auto lines = split_lines(results());
  ASSERT_EQ(lines.size(), 9u + 9u + 8u);
  EXPECT_EQ(lines[3], "First temp diff operator used: FALSE");
  EXPECT_EQ(lines[4], "First space diff operator used: TRUE");
  for (int t = 1; t <= 9; ++t) {
    EXPECT_EQ(lines[8 + t],
              "  " + std::to_string(t) + "    0.0000      0.00      0.00        0.00");
  }
  EXPECT_EQ(lines[20], "          Grand mean =     0.0000");  // after 9 + 9 lines and 2 empty
  const std::string temp1 = scratch1();
  ASSERT_EQ(temp1.size(), 9u * RECORD_SIZE);
  EXPECT_EQ(record_values(temp1, 8, 3, 3), Values(9, 0.0L));
  EXPECT_EQ(scratch2(), temp1);
}

struct OperatorCase {
  const char* what;
  bool temp_diff, space_diff;
  long double weight1;    // WEIGHT[1]
  long double barrier12;  // BAR_STRENGTH[1], between columns 1 and 2 (barriers on when not 1)
  Values expected;
};

TEST_F(DifferencingTest, OperatorOnAOneRowLattice) {
  // One row, rook pattern: time 1 is 1 2 4, time 2 is 2 6 5.
  // Neighbour means m1 = 2, (4 + 1)/2 = 2.5, 2 and m2 = 6, (5 + 2)/2 = 3.5, 6.
  const OperatorCase cases[] = {
      // x2 - x1.
      {"temporal", true, false, 1, 1, {1, 4, 1}},
      // x1 - m1: 1 - 2, 2 - 2.5, 4 - 2.
      {"spatial", false, true, 1, 1, {-1, -0.5L, 2}},
      // Weight 2 doubles the neighbour sums: 1 - 4, 2 - 5, 4 - 4.
      {"spatial, weight 2", false, true, 2, 1, {-3, -3, 0}},
      // Barrier 0.5 between columns 1 and 2: 1 - 0.5*2, 2 - (4 + 0.5*1)/2, 4 - 2.
      {"spatial, barrier", false, true, 1, 0.5L, {0, -0.25L, 2}},
      // ((x2 - x1) - m2) + m1: (1 - 6) + 2, (4 - 3.5) + 2.5, (1 - 6) + 2.
      {"both", true, true, 1, 1, {-3, 3, -3}},
  };
  for (const OperatorCase& c : cases) {
    set_run(1, 3, 2, 0, c.temp_diff, c.space_diff);
    p.FIRST_TIME = false;
    weights.WEIGHT[1] = c.weight1;
    weights.BAR_STRENGTH[1] = c.barrier12;
    p.BARRIER = c.barrier12 != 1;
    write_data("1 2 4\n2 6 5\n");
    console.add_input("\n");
    read_data();
    const std::string temp1 = scratch1();
    EXPECT_EQ(record_values(temp1, 0, 1, 3), c.expected) << c.what;
    EXPECT_EQ(scratch2(), temp1) << c.what;
    EXPECT_EQ(p.TIME, c.temp_diff ? 1 : 2) << c.what;
  }
}

TEST_F(DifferencingTest, NeighbourMeanIsRoundedToRealBeforeItIsSubtracted) {
  // Queen pattern on 1 0 / 0 1: cell (1,1) has the neighbours 0, 0, 1, so its
  // value is 1 - REAL(1/3). In binary64 1/3 is 6004799503160661 / 2^54 and
  // 1 - that is 12009599006321323 / 2^54, halfway between two binary64 values:
  // it rounds to the even 6004799503160662 / 2^53, one unit above REAL(2/3).
  set_run(2, 2, 1, 0, false, true);
  p.CHPROX = 3;
  derive();
  p.FIRST_TIME = false;
  write_data("1 0\n0 1\n");
  console.add_input("\n");
  read_data();
  const long double value = p.LATTICE1.LAT1(1, 1);
  const REAL third = 1.0L / 3.0L;
  EXPECT_EQ(value, static_cast<long double>(REAL(1.0L - third)));
  if (REAL::FILE_BYTES == 8) {
    EXPECT_EQ(value, 6004799503160662.0L / 9007199254740992.0L);
  }
  EXPECT_EQ(element(scratch2(), 0, 1, 1), value);
}

TEST_F(DifferencingTest, FirstTableThenSecondTableEachWithItsPause) {
  // First run: the table without differencing (P), then the one with.
  set_run(1, 3, 2, 0, true, false);
  write_data("1 2 4\n2 6 5\n");
  console.add_input("\n\n");
  read_data();
  const std::string out = console.output();
  const std::size_t first = out.find("ASPATIAL STATISTICS WITHOUT DIFFERENCING");
  const std::size_t pause1 = out.find(" Press <Enter> to continue.\n<CLEAR>");
  const std::size_t second = out.find("ASPATIAL STATISTICS WITH DIFFERENCING");
  const std::size_t pause2 = out.rfind(" Press <Enter> to continue.\n<CLEAR>");
  EXPECT_LT(first, pause1);
  EXPECT_LT(pause1, second);
  EXPECT_LT(second, pause2);
  EXPECT_EQ(pause2 + 35, out.size());
}

}  // namespace
}  // namespace varnock
