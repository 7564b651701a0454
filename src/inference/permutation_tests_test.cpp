#include "inference/permutation_tests.h"

#include <gtest/gtest.h>

#include "neighbours/neighbours.h"

#include <cmath>
#include <string>
#include <vector>

#include "base/notation.h"
#include "inference/inference_program.h"
#include "inference/inference_test_support.h"
#include "inference/permutation_engine.h"
#include "inference/space_time_permutation_model.h"
#include "inference/spatial_permutation_model.h"
#include "spacetime/coefficients.h"
#include "spacetime/partials.h"
#include "spacetime/spatial.h"

namespace varnock {
namespace {

using testing::Lattice;

// The binary64 values of the engine are compared with the analyses' own;
// the compact edition keeps its reals to 40 bits.
const double AGREEMENT = REAL::FILE_BYTES == 6 ? 1e-6 : 1e-9;

struct RunCase {
  const char* name;
  int rows, columns, times;
  MASK_TYPE mask;
  int K, L;
  std::vector<double> weights;   // empty: 1 at every lag
  std::vector<double> barriers;  // empty: no barriers
  double shift = 0;              // added to every value
};

// Every pattern, with and without barriers (a zero strength among them), and
// the weighting schemes: binary, inverse lag, inverse squared lag, typed.
const RunCase RUN_CASES[] = {
    {"RookSpatial", 9, 11, 3, ROOK, 0, 4, {}, {}},
    {"BishopSpatialInverseLagBarriers",
     9,
     11,
     3,
     BISHOP,
     0,
     3,
     {1, 1, 0.5, 1.0 / 3},
     {1, 0.5, 0.2, 1, 0.8, 1.5, 1, 1, 0.3, 1, 1}},
    {"QueenSpaceTimeTypedBarriers",
     8,
     8,
     5,
     QUEEN,
     2,
     3,
     {2, 0.7, 0.3, 1.6},
     {0.9, 1, 0.4, 1, 1, 0.6, 1, 1}},
    {"SquareSpatialBarriersWithZero",
     10,
     12,
     3,
     SQUARE,
     0,
     5,
     {},
     {1, 0.5, 0, 1, 1.3, 1, 0.7, 1, 1, 0.5, 1, 1}},
    // Far from 0, small weights make the lag variables nearly constant
    // (WEIGHT times a mean, less the mean) and nearly collinear, more than the
    // compact edition's determinants can carry: values near 0 here.
    {"SquareSpaceTimeInverseSquared",
     9,
     9,
     6,
     SQUARE,
     3,
     4,
     {1, 1, 0.25, 1.0 / 9, 1.0 / 16},
     {},
     -30},
    {"SquareSpaceTimeBarriers", 7, 10, 5, SQUARE, 2, 3, {}, {0.5, 1, 1, 0.2, 1, 1, 0.9, 1, 1, 1}},
    {"BesagSpatialBarriers", 12, 12, 2, BESAG, 0, 7, {}, {1, 1, 0.5, 1, 1, 1, 0.3, 1, 1, 1, 1, 1}},
    {"AcrossRowsSpaceTime", 6, 10, 5, X, 1, 4, {1, 1, 0.5, 1.0 / 3, 0.25}, {}},
    {"DownRowsSpatialBarriers", 10, 6, 3, Y, 0, 4, {}, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}},
    {"RookSpaceTimeLargest", 12, 12, 8, ROOK, 3, 5, {}, {}},
};

void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.name;
}

class Agreement : public testing::PreparedRunTest, public ::testing::WithParamInterface<RunCase> {};

// The engine's observed coefficients and partials are those of the analyses'
// tables, for every pattern, weighting and barrier setting: a wrong neighbour,
// weight, barrier factor, centring or pair structure would show here.
TEST_P(Agreement, ObservedValuesAreTheReportsCoefficientsAndPartials) {
  const RunCase& c = GetParam();
  std::vector<Lattice> data = testing::smooth_series(c.rows, c.columns, c.times, 11, 2.0);
  for (Lattice& lattice : data) {
    for (double& v : lattice)
      v += c.shift;
  }
  prepare(c.rows, c.columns, c.mask, c.K, c.L, data, c.weights, c.barriers);
  const NeighbourDesign design = neighbour_design(p, p, p);
  std::vector<double> lattices;
  for (const Lattice& l : data)
    lattices.insert(lattices.end(), l.begin(), l.end());

  int compared = 0;
  if (c.K > 0) {
    p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
    COEFFICIENTS(AnalysisInputs(p), p);
    PARTIALS(p, p, p.TABLES);
    const SpaceTimePermutationModel model(design, c.times, c.K, static_cast<double>(p.GRAND_MEAN));
    std::vector<double> values(static_cast<std::size_t>(model.value_count()));
    auto defined = std::make_unique<bool[]>(values.size());
    model.evaluate(lattices.data(), *model.make_workspace(), values.data(), defined.get());
    for (int k = 1; k <= c.K; ++k) {
      for (int l = 0; l <= c.L; ++l) {
        ASSERT_TRUE(defined[model.coefficient_index(k, l)] && defined[model.partial_index(k, l)]);
        EXPECT_NEAR(values[model.coefficient_index(k, l)],
                    capture.at(Table::SPACE_TIME_COEFFICIENTS, Statistic::COEFFICIENT, 0, k, l),
                    AGREEMENT)
            << "k " << k << " l " << l;
        EXPECT_NEAR(values[model.partial_index(k, l)],
                    capture.at(Table::SPACE_TIME_PARTIALS, Statistic::PARTIAL, 0, k, l), AGREEMENT)
            << "k " << k << " l " << l;
        compared += 2;
      }
    }
  } else {
    p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
    SPATIAL(AnalysisInputs(p), p);
    std::vector<int> times;
    std::vector<double> means;
    for (int t = 1; t <= c.times; ++t) {
      times.push_back(t);
      means.push_back(static_cast<double>(p.MEAN[t]));
    }
    const SpatialPermutationModel model(design, times, means);
    std::vector<double> values(static_cast<std::size_t>(model.value_count()));
    auto defined = std::make_unique<bool[]>(values.size());
    model.evaluate(lattices.data(), *model.make_workspace(), values.data(), defined.get());
    for (int t = 1; t <= c.times; ++t) {
      for (int l = 1; l <= c.L; ++l) {
        const int j = t - 1;
        ASSERT_TRUE(defined[model.coefficient_index(j, l)] && defined[model.partial_index(j, l)]);
        EXPECT_NEAR(values[model.coefficient_index(j, l)],
                    capture.at(Table::SPATIAL, Statistic::COEFFICIENT, t, 0, l), AGREEMENT)
            << "t " << t << " l " << l;
        EXPECT_NEAR(values[model.partial_index(j, l)],
                    capture.at(Table::SPATIAL_PARTIALS, Statistic::PARTIAL, t, 0, l), AGREEMENT)
            << "t " << t << " l " << l;
        compared += 2;
      }
    }
  }
  EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(PatternsWeightsBarriers, Agreement, ::testing::ValuesIn(RUN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

class PermutationTests : public testing::PreparedRunTest {
 protected:
  // The lines the permutation tests add to the results file.
  std::vector<std::string> added_lines(const std::string& before) {
    const std::string after = results();
    EXPECT_EQ(after.compare(0, before.size(), before), 0);
    return testing::split_lines(after.substr(before.size()));
  }
};

// The whole procedure, from the scratch files to the table writer, gives the
// same numbers in the same order for 1, 2 and 7 threads.
TEST_F(PermutationTests, ThreadCountGivesIdenticalTables) {
  prepare(9, 7, QUEEN, 2, 3, testing::noise_series(9, 7, 6, 5), {}, {1, 0.5, 1, 1, 0.3, 1, 1});
  p.PERMUTATIONS = 61;
  std::vector<std::vector<std::pair<testing::Capture::Key, long double>>> runs;
  for (int threads : {1, 2, 7}) {
    capture.order.clear();
    p.THREADS = threads;
    p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
    PERMUTATION_TESTS(PermutationInputs(p));
    runs.push_back(capture.order);
  }
  // The settings in each of the two tables, 10 statistics (n_formed only
  // where a permutation could not form the value: none here) of the 2 x 3
  // coefficients and of the 2 x 3 partials that the series null tests (not
  // those of spatial lag 0), and each table's global test.
  EXPECT_EQ(runs[0].size(), 2u * 2u + 10u * 2u * 6u + 2u);
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(runs[0], runs[2]);
}

// A time whose values are all equal has no coefficients: its permutation table
// carries the same note as its table, the other times are tested, and nothing
// faults.
TEST_F(PermutationTests, TimeWithoutVariationGetsTheNote) {
  testing::FaultTraps traps;
  std::vector<Lattice> data = testing::noise_series(6, 6, 3, 8);
  data[1].assign(36, 4.25);
  prepare(6, 6, ROOK, 0, 2, data);
  p.PERMUTATIONS = 99;
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  PERMUTATION_TESTS(PermutationInputs(p));
  ASSERT_EQ(capture.notes.size(), 1u);
  EXPECT_EQ(capture.notes[0], std::make_pair(Table::SPATIAL_PERMUTATION, 2));
  for (int t : {1, 3}) {
    for (int l : {1, 2}) {
      EXPECT_TRUE(capture.has(Table::SPATIAL_PERMUTATION, Statistic::P_SIM, t, 0, l));
      EXPECT_TRUE(
          capture.has(Table::SPATIAL_PARTIALS_PERMUTATION, Statistic::PARTIAL_P_SIM, t, 0, l));
    }
    EXPECT_FALSE(capture.has(Table::SPATIAL_PERMUTATION, Statistic::P_SIM, t, 0, 0));
  }
  for (const auto& [key, value] : capture.values)
    EXPECT_NE(std::get<2>(key), 2) << "a value for the time without variation";
}

// The interactive program's report does not change: with the tables switched
// off (the default), the tests add nothing to the results file.
TEST_F(PermutationTests, SwitchedOffNothingReachesTheReport) {
  prepare(6, 6, ROOK, 1, 2, testing::noise_series(6, 6, 4, 9));
  p.PERMUTATIONS = 9;
  const std::string before = results();
  const std::string screen = console.output();
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  PERMUTATION_TESTS(PermutationInputs(p));
  EXPECT_EQ(results(), before);
  EXPECT_EQ(console.output(), screen);
  EXPECT_FALSE(capture.order.empty());  // the other consumers have them
}

// Purely spatial, switched on, 19 permutations of a smooth 12 x 12 field: the
// lag-1 coefficient beats every permutation, p = 1 / 20 = 0.0500. Each time's
// table: five empty lines, its title, the line of the settings, the heading of
// the purely spatial tables, the p-values of the coefficients with lag 0 left
// empty and the row name, their global test, an empty line, the p-values of
// the partials and their global test.
TEST_F(PermutationTests, SpatialTablesLayout) {
  prepare(12, 12, ROOK, 0, 2, testing::smooth_series(12, 12, 2, 4));
  report.show_permutation_tables(true);
  report.set_permutation_null("cells");
  p.PERMUTATIONS = 19;
  p.SEED = 4711;
  const std::string before = results();
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  PERMUTATION_TESTS(PermutationInputs(p));
  const std::vector<std::string> lines = added_lines(before);
  ASSERT_EQ(lines.size(), 2u * 16u);
  for (int t = 1; t <= 2; ++t) {
    const std::size_t at = 16u * static_cast<std::size_t>(t - 1);
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_EQ(lines[at + i], "");
    EXPECT_EQ(lines[at + 5], "    PERMUTATION P-VALUES FOR SPATIAL AUTOCORRELATIONS FOR TIME =  " +
                                 std::to_string(t));
    EXPECT_EQ(lines[at + 6], "Permutations: 19   seed: 4711   null: cells");
    EXPECT_EQ(lines[at + 7], "");
    EXPECT_EQ(lines[at + 8], "                                Spatial lag order");
    EXPECT_EQ(lines[at + 9], "            0       1       2   ");
    EXPECT_EQ(lines[at + 10], std::string(32, '-'));
    const long double c2 = capture.at(Table::SPATIAL_PERMUTATION, Statistic::P_SIM, t, 0, 2);
    EXPECT_EQ(lines[at + 11],
              std::string(16, ' ') + "  0.0500" + fixed(c2, 8, 4) + "         Autocorrelations");
    // Beyond every permutation at lag 1, so also in the global test.
    EXPECT_EQ(lines[at + 12], "Global test over the lags (largest |z_sim|): p = 0.0500");
    EXPECT_EQ(lines[at + 13], "");
    std::string partials(16, ' ');
    for (int l = 1; l <= 2; ++l)
      partials += fixed(
          capture.at(Table::SPATIAL_PARTIALS_PERMUTATION, Statistic::PARTIAL_P_SIM, t, 0, l), 8, 4);
    EXPECT_EQ(lines[at + 14], partials + "         Partials");
    EXPECT_EQ(lines[at + 15],
              "Global test over the lags (largest |z_sim|): p = " +
                  fixed(capture.at(Table::SPATIAL_PARTIALS_PERMUTATION,
                                   Statistic::PARTIAL_P_GLOBAL, t, 0, -1),
                        6, 4));
  }
}

// Space-time, switched on: the coefficients' table and the partials' table,
// each after five empty lines with its title, the settings and the heading of
// the space-time tables, one row per temporal lag order, the global test.
TEST_F(PermutationTests, SpaceTimeTablesLayout) {
  prepare(8, 8, ROOK, 2, 1, testing::smooth_series(8, 8, 6, 2));
  report.show_permutation_tables(true);
  p.PERMUTATIONS = 9;
  p.NULL_MODEL = NullModel::CELLS;  // the null that tests spatial lag 0 too
  const std::string before = results();
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  PERMUTATION_TESTS(PermutationInputs(p));
  const std::vector<std::string> lines = added_lines(before);
  const char* titles[] = {"             PERMUTATION P-VALUES FOR AUTOCORRELATION COEFFICIENTS",
                          "               PERMUTATION P-VALUES FOR PARTIAL AUTOCORRELATIONS"};
  const Table tables[] = {Table::SPACE_TIME_PERMUTATION, Table::SPACE_TIME_PARTIALS_PERMUTATION};
  const Statistic p_values[] = {Statistic::P_SIM, Statistic::PARTIAL_P_SIM};
  ASSERT_EQ(lines.size(), 2u * 15u);
  for (std::size_t s = 0; s < 2; ++s) {
    const std::size_t at = 15 * s;
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_EQ(lines[at + i], "");
    EXPECT_EQ(lines[at + 5], titles[s]);
    EXPECT_EQ(lines[at + 6], "Permutations: 9   seed: 12345");
    EXPECT_EQ(lines[at + 7], "");
    EXPECT_EQ(lines[at + 8], "Temporal");
    EXPECT_EQ(lines[at + 9], "lag order                       Spatial lag order");
    EXPECT_EQ(lines[at + 10], "            0       1   ");
    EXPECT_EQ(lines[at + 11], std::string(24, '-'));
    for (int k = 1; k <= 2; ++k) {
      std::string row = "   " + std::to_string(k) + "    ";
      for (int l = 0; l <= 1; ++l)
        row += fixed(capture.at(tables[s], p_values[s], 0, k, l), 8, 4);
      EXPECT_EQ(lines[at + 11 + static_cast<std::size_t>(k)], row);
    }
    EXPECT_EQ(lines[at + 14].rfind("Global test over the lags (largest |z_sim|): p = ", 0), 0u);
  }
  // The strong lag-1 in time of a smooth drifting field: p = 1 / 10.
  EXPECT_EQ(fixed(capture.at(Table::SPACE_TIME_PERMUTATION, Statistic::P_SIM, 0, 1, 0), 8, 4),
            "  0.1000");
}

}  // namespace
}  // namespace varnock

namespace varnock {
namespace {

// Centred on each time's own mean, the space-time coefficients and partials do
// not see a constant added to every value of a time (a trend in the time
// means): the tables' values and the engine's (which the permutations use)
// are the same with and without the trend, and agree with each other. Centred
// on the grand mean, the trend makes the lag-0 coefficient large.
TEST_F(PermutationTests, TimeCentringIgnoresATrendInTheTimeMeans) {
  const std::vector<Lattice> plain = testing::noise_series(7, 7, 5, 3);
  std::vector<Lattice> trend = plain;
  for (std::size_t t = 0; t < trend.size(); ++t) {
    for (double& v : trend[t])
      v += 10.0 * static_cast<double>(t);
  }
  auto tables = [&](const std::vector<Lattice>& data, bool time_centring) {
    capture.values.clear();
    prepare(7, 7, ROOK, 2, 2, data);
    p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
    p.TIME_CENTRING = time_centring;
    COEFFICIENTS(AnalysisInputs(p), p);
    PARTIALS(p, p, p.TABLES);
    std::vector<double> out;
    std::vector<double> centres, lattices;
    for (int t = 1; t <= 5; ++t)
      centres.push_back(static_cast<double>(time_centring ? p.MEAN[t] : p.GRAND_MEAN));
    for (const Lattice& l : data)
      lattices.insert(lattices.end(), l.begin(), l.end());
    const SpaceTimePermutationModel model(neighbour_design(p, p, p), 5, 2, centres);
    std::vector<double> values(static_cast<std::size_t>(model.value_count()));
    auto defined = std::make_unique<bool[]>(values.size());
    model.evaluate(lattices.data(), *model.make_workspace(), values.data(), defined.get());
    for (int k = 1; k <= 2; ++k) {
      for (int l = 0; l <= 2; ++l) {
        const double c = static_cast<double>(
            capture.at(Table::SPACE_TIME_COEFFICIENTS, Statistic::COEFFICIENT, 0, k, l));
        const double q =
            static_cast<double>(capture.at(Table::SPACE_TIME_PARTIALS, Statistic::PARTIAL, 0, k, l));
        EXPECT_NEAR(values[model.coefficient_index(k, l)], c, AGREEMENT);
        EXPECT_NEAR(values[model.partial_index(k, l)], q, AGREEMENT);
        out.push_back(c);
        out.push_back(q);
      }
    }
    return out;
  };
  const std::vector<double> without = tables(plain, true), with = tables(trend, true);
  for (std::size_t i = 0; i < without.size(); ++i)
    EXPECT_NEAR(with[i], without[i], 1e-9 + AGREEMENT) << i;
  // (k, l) = (1, 0) is the first value: near 0 for noise, near 1 under the
  // trend about the grand mean.
  EXPECT_LT(std::fabs(tables(plain, false)[0]), 0.3);
  EXPECT_GT(tables(trend, false)[0], 0.5);
}

}  // namespace
}  // namespace varnock

namespace varnock {
namespace {

// With the weights applied to deviations, a lag variable is
// sum(factor (x_q - mean)) / COUNT: adding a constant to every value changes
// no coefficient, whatever the weights and barriers, and a lag weight, a mere
// scale, gives the coefficients of binary weights. The tables and the engine
// agree. Without it, inverse weights make the coefficients move with the
// constant (their lag variables are WEIGHT x mean - mean plus noise).
TEST_F(PermutationTests, WeightsOnDeviationsIgnoreTheLocation) {
  const std::vector<Lattice> plain = testing::smooth_series(8, 9, 4, 6, 1.0);
  std::vector<Lattice> shifted = plain;
  for (Lattice& l : shifted) {
    for (double& v : l)
      v += 10.0;
  }
  const std::vector<double> inverse = {1, 1, 0.5, 1.0 / 3};
  const std::vector<double> barriers = {1, 0.5, 1, 1, 0.2, 1, 1, 1, 1};
  // Space-time (K 1) and purely spatial (K 0) coefficients of lags 1 .. 3.
  auto tables = [&](const std::vector<Lattice>& data, int K, const std::vector<double>& weights,
                    const std::vector<double>& strengths, bool on) {
    capture.values.clear();
    prepare(8, 9, ROOK, K, 3, data, weights, strengths);
    p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
    p.WEIGHTED_DEVIATIONS = on;
    std::vector<double> lattices;
    for (const Lattice& l : data)
      lattices.insert(lattices.end(), l.begin(), l.end());
    std::vector<double> out, values;
    std::unique_ptr<bool[]> defined;
    NeighbourDesign design = neighbour_design(p, p, p);
    if (K > 0) {
      COEFFICIENTS(AnalysisInputs(p), p);
      const SpaceTimePermutationModel model(design, 4, K, static_cast<double>(p.GRAND_MEAN));
      values.resize(static_cast<std::size_t>(model.value_count()));
      defined = std::make_unique<bool[]>(values.size());
      model.evaluate(lattices.data(), *model.make_workspace(), values.data(), defined.get());
      for (int l = 1; l <= 3; ++l) {
        out.push_back(static_cast<double>(
            capture.at(Table::SPACE_TIME_COEFFICIENTS, Statistic::COEFFICIENT, 0, 1, l)));
        EXPECT_NEAR(values[model.coefficient_index(1, l)], out.back(), AGREEMENT) << l;
      }
    } else {
      SPATIAL(AnalysisInputs(p), p);
      std::vector<double> means;
      for (int t = 1; t <= 4; ++t)
        means.push_back(static_cast<double>(p.MEAN[t]));
      const SpatialPermutationModel model(design, {1, 2, 3, 4}, means);
      values.resize(static_cast<std::size_t>(model.value_count()));
      defined = std::make_unique<bool[]>(values.size());
      model.evaluate(lattices.data(), *model.make_workspace(), values.data(), defined.get());
      for (int t = 1; t <= 4; ++t) {
        for (int l = 1; l <= 3; ++l) {
          out.push_back(static_cast<double>(capture.at(Table::SPATIAL, Statistic::COEFFICIENT, t, 0, l)));
          EXPECT_NEAR(values[model.coefficient_index(t - 1, l)], out.back(), AGREEMENT) << t << l;
        }
      }
    }
    return out;
  };
  for (int K : {0, 1}) {
    SCOPED_TRACE(K == 0 ? "purely spatial" : "space-time");
    const std::vector<double> at_0 = tables(plain, K, inverse, barriers, true);
    const std::vector<double> at_10 = tables(shifted, K, inverse, barriers, true);
    for (std::size_t i = 0; i < at_0.size(); ++i)
      EXPECT_NEAR(at_10[i], at_0[i], 1e-9 + AGREEMENT) << i;
    const std::vector<double> binary = tables(plain, K, {}, {}, true);
    const std::vector<double> scaled = tables(plain, K, inverse, {}, true);
    for (std::size_t i = 0; i < binary.size(); ++i)
      EXPECT_NEAR(scaled[i], binary[i], 1e-9 + AGREEMENT) << i;
    // The interactive program's arithmetic: the constant moves the lag-2 coefficient.
    EXPECT_GT(std::fabs(tables(shifted, K, inverse, barriers, false)[1] -
                        tables(plain, K, inverse, barriers, false)[1]),
              0.01);
  }
}

}  // namespace
}  // namespace varnock
