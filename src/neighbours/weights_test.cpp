#include "neighbours/weights.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "helpers/layer_test.h"

namespace varnock {
namespace {

// A scripted console that also copies everything written to standard error,
// so that a death test can see what the program wrote before it stopped.
class EchoingConsole : public testing::ScriptedConsole {
 public:
  void write(std::string_view text) override {
    ScriptedConsole::write(text);
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
};

class SelectWeight : public testing::LayerTest<testing::NeighbourLayer> {
 protected:
  SelectWeight() {
    p.COLUMNS = 5;
    p.BARRIER = false;
    p.SPACE_DIFF = false;
    for (REAL& w : p.WEIGHT)
      w = 7.0L;  // marks the entries left alone
    for (REAL& b : p.BAR_STRENGTH)
      b = 7.0L;
  }

  std::vector<long double> weights(int n) {
    return std::vector<long double>(p.WEIGHT, p.WEIGHT + n);
  }
};

struct SchemeCase {
  std::int16_t scheme;
  std::vector<long double> weights;  // WEIGHT[0..3]
};

TEST_F(SelectWeight, SchemesOneToThreeForLagThree) {
  const SchemeCase cases[] = {
      {1, {1, 1, 1, 1}},
      {2, {1, 1, REAL(0.5L), REAL(1.0L / 3)}},
      {3, {1, 1, REAL(0.25L), REAL(1.0L / 9)}},
  };
  for (const SchemeCase& k : cases) {
    p.WT_CHOICE = k.scheme;
    p.MAX_SPACE_LAG = 3;
    SELECT_WEIGHT(p, p);
    EXPECT_EQ(weights(4), k.weights) << "scheme " << k.scheme;
    EXPECT_EQ(p.WEIGHT[4], 7.0L) << "entries above the lag order are left alone";
    for (int c = 1; c <= 5; ++c)
      EXPECT_EQ(p.BAR_STRENGTH[c], 1.0L);
  }
  EXPECT_EQ(console.output(), "") << "no prompt without scheme 4 or barriers";
}

TEST_F(SelectWeight, EveryLagUpToTheLimitIsSet) {
  const int limit = edition::SPACE_LAG_LIMIT;
  p.WT_CHOICE = 2;
  p.MAX_SPACE_LAG = limit;
  SELECT_WEIGHT(p, p);
  for (int k = 1; k <= limit; ++k)
    EXPECT_EQ(p.WEIGHT[k], REAL(1.0L / k)) << k;
}

TEST_F(SelectWeight, UserWeightsAreReadAcrossLinesAndTheRestOfTheLastLineDropped) {
  p.WT_CHOICE = 4;
  p.MAX_SPACE_LAG = 3;
  console.add_input("1 0.5\n0.25 0.125 9 9\n42\n");
  SELECT_WEIGHT(p, p);
  EXPECT_EQ(console.output(), "<CLEAR>Enter weights from 0 to 3, separated by spaces.\n");
  EXPECT_EQ(weights(5), (std::vector<long double>{1, 0.5L, 0.25L, 0.125L, 7}));
  EXPECT_EQ(p.keyboard.read_real(), 42.0L);  // "9 9" was discarded
}

TEST_F(SelectWeight, UserWeightForLagZeroOnly) {
  p.WT_CHOICE = 4;
  p.MAX_SPACE_LAG = 0;
  console.add_input("0.75 3\n");
  SELECT_WEIGHT(p, p);
  EXPECT_EQ(console.output(), "<CLEAR>Enter weights from 0 to 0, separated by spaces.\n");
  EXPECT_EQ(weights(2), (std::vector<long double>{0.75L, 7}));
}

TEST_F(SelectWeight, BarrierStrengthsAreAskedForEveryColumn) {
  p.WT_CHOICE = 4;
  p.MAX_SPACE_LAG = 1;
  p.BARRIER = true;
  console.add_input("1\n0.5\n1 0.5 0.2\n1 1 8\n-3\n");
  SELECT_WEIGHT(p, p);
  EXPECT_EQ(console.output(),
            "<CLEAR>Enter weights from 0 to 1, separated by spaces.\n"
            "<CLEAR>Enter barrier strength for all lattice columns (1 to 5)\n"
            "Separate values with spaces.\n");
  EXPECT_EQ(weights(2), (std::vector<long double>{1, 0.5L}));
  const std::vector<long double> strengths(p.BAR_STRENGTH + 1, p.BAR_STRENGTH + 6);
  EXPECT_EQ(strengths, (std::vector<long double>{1, 0.5L, REAL(0.2L), 1, 1}));
  EXPECT_EQ(p.BAR_STRENGTH[6], 7.0L);
  EXPECT_EQ(p.keyboard.read_real(), -3.0L);  // "8" was discarded
}

TEST_F(SelectWeight, InvalidSchemeIsFatalBeforeTheBarrierPrompt) {
  p.WT_CHOICE = 5;
  p.MAX_SPACE_LAG = 2;
  p.BARRIER = true;
  EXPECT_EXIT(
      {
        EchoingConsole echo;
        p.console = &echo;
        p.OUT.bind_console(&echo);
        p.OUT.rewrite();
        SELECT_WEIGHT(p, p);
      },
      ::testing::ExitedWithCode(0),
      "^Value for weighting code is not a valid option\\.\n\n\n"
      "               EXECUTION TERMINATED\n$");
}

// Spatial differencing uses the lag-1 weight even when the spatial lag order
// is 0, so that weight is set as well.
TEST_F(SelectWeight, SpatialDifferencingWithLagZeroSetsTheLagOneWeight) {
  for (std::int16_t scheme : {1, 2, 3}) {
    p.WT_CHOICE = scheme;
    p.MAX_SPACE_LAG = 0;
    p.SPACE_DIFF = true;
    p.WEIGHT[1] = 7.0L;
    SELECT_WEIGHT(p, p);
    EXPECT_EQ(weights(3), (std::vector<long double>{1, 1, 7})) << "scheme " << scheme;
  }

  p.WT_CHOICE = 4;
  console.add_input("0.9 0.3\n");
  SELECT_WEIGHT(p, p);
  EXPECT_EQ(console.output(), "<CLEAR>Enter weights from 0 to 1, separated by spaces.\n");
  EXPECT_EQ(weights(3), (std::vector<long double>{REAL(0.9L), REAL(0.3L), 7}));

  // Without differencing the lag-1 weight is left alone.
  p.SPACE_DIFF = false;
  p.WT_CHOICE = 1;
  p.WEIGHT[1] = 7.0L;
  SELECT_WEIGHT(p, p);
  EXPECT_EQ(p.WEIGHT[1], 7.0L);
}

}  // namespace
}  // namespace varnock
