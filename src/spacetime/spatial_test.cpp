#include "spacetime/spatial.h"

#include <gtest/gtest.h>

#include "data/series_lattices.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "helpers/layer_test.h"
#include "neighbours/neighbours.h"
#include "base/runtime_error.h"

namespace varnock {
namespace {

using Lattice = std::vector<long double>;  // row after row

class Spatial : public testing::ReportedLayerTest<testing::AnalysisLayer> {
 protected:
  // The prepared lattices of times 1, 2, ... in record t - 1 of both scratch
  // files, with their means, as the data preparation leaves them; binary
  // weights and no barriers.
  void prepare(int rows, int columns, MASK_TYPE mask, int lag, const std::vector<Lattice>& times) {
    p.ROWS = static_cast<std::int16_t>(rows);
    p.COLUMNS = static_cast<std::int16_t>(columns);
    p.CELLS = static_cast<std::int16_t>(rows * columns);
    p.MAX_TIME = p.TIME = static_cast<std::int16_t>(times.size());
    p.MAX_TEMP_LAG = 0;
    p.MAX_SPACE_LAG = static_cast<std::int16_t>(lag);
    p.MASK = mask;
    p.BARRIER = false;
    for (REAL& w : p.WEIGHT)
      w = 1.0L;
    p.SERIES = LatticeSeries(rows, columns, static_cast<int>(times.size()));
    for (std::size_t t = 0; t < times.size(); ++t) {
      SPACE space{};
      long double total = 0;
      for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
          space(r, c) = times[t][(r - 1) * columns + c - 1];
          total += space(r, c);
        }
      }
      p.MEAN[t + 1] = total / p.CELLS;
      store_lattice(space, static_cast<int>(t) + 1, p.SERIES);
    }
    // Enough Enter presses for every pause of the analysis.
    for (std::size_t t = 0; t <= times.size(); ++t)
      console.add_input("\n\n");
  }

  // The lines of `text` that end with `name`.
  static std::vector<std::string> lines_ending(const std::string& text, const std::string& name) {
    std::vector<std::string> found;
    for (const std::string& line : testing::split_lines(text)) {
      if (line.size() >= name.size() &&
          line.compare(line.size() - name.size(), name.size(), name) == 0)
        found.push_back(line);
    }
    return found;
  }
};

// Every row 1 2 3 4 on 4 x 4, across rows, lags 0 and 1; the time mean is 2.5.
// Lag 0 deviations per row: -1.5 -0.5 0.5 1.5, sum of squares 4 * 5 = 20.
// Lag-1 neighbour means per row: 2, (1+3)/2, (2+4)/2, 3, deviations -0.5 -0.5
// 0.5 0.5, sum of squares 4 * 1 = 4. Cross products per row 0.75 + 0.25 + 0.25
// + 0.75 = 2, in all 8. r1 = 8 / sqrt(20 * 4) = 0.894427.
// z0 = 1 / sqrt(3 / 16) = 2.309401; z1 = 0.894427 / sqrt((1 + 2 * 1.8) / 16)
// = 0.894427 / 0.536190 = 1.668115.
TEST_F(Spatial, FourByFourAcrossRows) {
  const Lattice rows1234 = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
  prepare(4, 4, X, 1, {rows1234});
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  SPATIAL(AnalysisInputs(p), p);

  const std::string title = "    SPATIAL AUTOCORRELATION COEFFICIENTS FOR TIME =  1";
  const std::string coefficients = "          1.0000  0.8944         Autocorrelations";
  const std::string z = "          2.3094  1.6681         z-statistics";
  const std::vector<std::string> lines = testing::split_lines(results());
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
            (std::vector<std::string>{"", "", "", "", "", title}));
  EXPECT_EQ(lines_ending(results(), "Autocorrelations"), std::vector<std::string>{coefficients});
  EXPECT_EQ(lines_ending(results(), "z-statistics"), std::vector<std::string>{z});

  // The screen channel receives the same lines, and the analysis ends with the
  // paging pause.
  const std::string& screen = console.output();
  EXPECT_NE(screen.find("\n\n\n\n\n" + title + "\n"), std::string::npos);
  EXPECT_NE(screen.find("\n" + coefficients + "\n" + z + "\n"), std::string::npos);
  const std::string pause = " Press <Enter> to continue.\n<CLEAR>";
  EXPECT_EQ(screen.substr(screen.size() - pause.size()), pause);

  EXPECT_NEAR(p.RP[0][1], 2 / std::sqrt(5.0L), 1e-10L);
  EXPECT_EQ(p.RP[1][0], p.RP[0][1]);
  EXPECT_NEAR(p.RP[1][1], 1.0L, 1e-10L);
}

TEST_F(Spatial, LagZeroAloneHasTheZOfACorrelationOfOne) {
  // z = 1 / sqrt(3 / CELLS) = sqrt(12 / 3) = 2 for 12 cells.
  prepare(3, 4, ROOK, 0, {{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8}});
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  SPATIAL(AnalysisInputs(p), p);
  EXPECT_EQ(lines_ending(results(), "Autocorrelations"),
            std::vector<std::string>{"          1.0000         Autocorrelations"});
  EXPECT_EQ(lines_ending(results(), "z-statistics"),
            std::vector<std::string>{"          2.0000         z-statistics"});
}

TEST_F(Spatial, TimeWithoutVariationIsNotedAndTheAnalysisGoesOn) {
  const Lattice varied = {1, 5, 2, 8, 3, 7, 4, 6, 9};
  const Lattice constant(9, 4.0L);
  prepare(3, 3, QUEEN, 1, {varied, constant, varied});

  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  SPATIAL(AnalysisInputs(p), p);
  const std::string note = "NOTE: no variation at this time --- coefficients not computed";
  const std::string title = "    SPATIAL AUTOCORRELATION COEFFICIENTS FOR TIME = ";
  const std::vector<std::string> expected = {title + " 2", note, "", "", "", "", "", title + " 3"};
  // The second time's block: no heading, no rows, no partial autocorrelations.
  for (const std::string& text : {results(), console.output()}) {
    const std::vector<std::string> lines = testing::split_lines(text);
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != title + " 2")
      ++at;
    ASSERT_LE(at + expected.size(), lines.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + at, lines.begin() + at + expected.size()),
              expected);
  }
  EXPECT_EQ(lines_ending(results(), "Autocorrelations").size(), 2u);  // times 1 and 3
  EXPECT_EQ(lines_ending(results(), "z-statistics").size(), 2u);

  // With the hardware traps on, the constant time divides nothing by zero.
  console.add_input("\n\n\n\n\n\n");
  EXPECT_EXIT(
      {
        p.FILOUT.bind_file("again.txt");
        p.FILOUT.rewrite();
        install_fault_traps();
        p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
        SPATIAL(AnalysisInputs(p), p);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Nine values of 0.1 summed one by one in REAL give 0.8999999999999999 in
// binary64, so the mean, 0.09999999999999999, is not the value itself and the
// deviations from it are rounding noise, not variation.
TEST_F(Spatial, ConstantLatticeWithAnInexactMeanIsNotedToo) {
  prepare(3, 3, ROOK, 1, {Lattice(9, 0.1L)});
  REAL sum = 0.0L;
  for (int i = 0; i < 9; ++i)
    sum = sum + REAL(0.1L);
  p.MEAN[1] = sum / 9;
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  SPATIAL(AnalysisInputs(p), p);
  EXPECT_NE(results().find("NOTE: no variation at this time --- coefficients not computed\n"),
            std::string::npos);
  EXPECT_TRUE(lines_ending(results(), "Autocorrelations").empty());
}

// The correlation of the lag-a and lag-b neighbour means of one lattice, from
// the definition: over the cells that have neighbours at both lags, divided by
// the root of the two sums of squares over the cells with neighbours at each.
long double reference_correlation(testing::AnalysisLayer& p, long double mean, int a, int b) {
  auto u = [&](int lag, std::int16_t r, std::int16_t c, bool& has) -> long double {
    REAL sum;
    std::int16_t count;
    p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
    CHECK_NEIGHBORS(p.NEIGHBOUR_TABLE, p, static_cast<std::int16_t>(lag), r, c, true, sum, count);
    has = count > 0;
    return has ? sum / count - mean : 0.0L;
  };
  long double ab = 0, aa = 0, bb = 0;
  for (std::int16_t r = 1; r <= p.ROWS; ++r) {
    for (std::int16_t c = 1; c <= p.COLUMNS; ++c) {
      bool has_a, has_b;
      const long double ua = u(a, r, c, has_a), ub = u(b, r, c, has_b);
      if (has_a) aa += ua * ua;
      if (has_b) bb += ub * ub;
      if (has_a && has_b) ab += ua * ub;
    }
  }
  return ab / std::sqrt(aa * bb);
}

TEST_F(Spatial, CorrelationsOfAGeneratedLatticeMatchTheirDefinition) {
  // 6 x 5 values from a small linear congruential generator, smoothed along
  // the rows so that the lags correlate. Across rows at lag 3 the cells of
  // column 3 have no neighbour and enter no sum of lag 3.
  Lattice values(30);
  unsigned seed = 12345;
  long double previous = 0;
  for (long double& v : values) {
    seed = seed * 1103515245u + 12345u;
    previous = 0.6L * previous + static_cast<long double>((seed >> 16) % 1000) / 100;
    v = previous;
  }
  const int L = 3;
  prepare(6, 5, X, L, {values});
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  SPATIAL(AnalysisInputs(p), p);

  const std::vector<std::string> z_lines = lines_ending(results(), "z-statistics");
  ASSERT_EQ(z_lines.size(), 1u);
  long double sum_r_square = 0;
  for (int s = 0; s <= L; ++s) {
    for (int s1 = 0; s1 <= L; ++s1) {
      EXPECT_EQ(p.RP[s][s1], p.RP[s1][s]);
      EXPECT_LE(std::fabs(p.RP[s][s1]), 1.0L + 1e-9L);
      EXPECT_NEAR(p.RP[s][s1], reference_correlation(p, p.MEAN[1], s, s1), 1e-9L);
    }
    // The z-statistic of lag s divides by the root of (1 + 2 * the squared
    // coefficients of lags 0 .. s) / CELLS.
    sum_r_square += p.RP[0][s] * p.RP[0][s];
    const long double z = p.RP[0][s] / std::sqrt((1 + 2 * sum_r_square) / 30);
    const long double printed = std::stold(z_lines[0].substr(8 + 8 * s, 8));
    EXPECT_NEAR(printed, z, 0.00005L + 1e-9L) << "lag " << s;
  }
}

// The literal reading of one time's correlations: every neighbour sum formed
// afresh by CHECK_NEIGHBORS for each pair of lags on the lattice in LATTICE1,
// rounded and summed where and in the order the analysis has them.
void literal_reading(testing::AnalysisLayer& p, int t, MATRIX& RP) {
  const int L = p.MAX_SPACE_LAG;
  REAL DENOM[edition::SPACE_LAG_LIMIT + 1], NUMER[edition::SPACE_LAG_LIMIT + 1];
  REAL SUM1, SUM2;
  std::int16_t COUNT;
  for (int s = 0; s <= L; ++s) {
    DENOM[s] = 0.0L;
    for (std::int16_t r = 1; r <= p.ROWS; ++r) {
      for (std::int16_t c = 1; c <= p.COLUMNS; ++c) {
        CHECK_NEIGHBORS(p.NEIGHBOUR_TABLE, p, static_cast<std::int16_t>(s), r, c, true, SUM1,
                        COUNT);
        if (COUNT > 0) {
          const long double u = SUM1 / COUNT - p.MEAN[t];
          DENOM[s] = DENOM[s] + u * u;
        }
      }
    }
  }
  for (int s = 0; s <= L; ++s) {
    for (int s1 = s; s1 <= L; ++s1)
      NUMER[s1] = 0.0L;
    for (std::int16_t r = 1; r <= p.ROWS; ++r) {
      for (std::int16_t c = 1; c <= p.COLUMNS; ++c) {
        CHECK_NEIGHBORS(p.NEIGHBOUR_TABLE, p, static_cast<std::int16_t>(s), r, c, true, SUM1,
                        COUNT);
        if (COUNT > 0) SUM1 = SUM1 / COUNT - p.MEAN[t];
        for (int s1 = s; s1 <= L; ++s1) {
          CHECK_NEIGHBORS(p.NEIGHBOUR_TABLE, p, static_cast<std::int16_t>(s1), r, c, true, SUM2,
                          COUNT);
          if (COUNT > 0) {
            SUM2 = SUM2 / COUNT - p.MEAN[t];
            NUMER[s1] = NUMER[s1] + SUM2 * SUM1;
          }
        }
      }
    }
    for (int s1 = s; s1 <= L; ++s1) {
      RP[s][s1] = NUMER[s1] / std::sqrt(DENOM[s1] * DENOM[s]);
      RP[s1][s] = RP[s][s1];
    }
  }
}

// Queen pattern on 7 x 6, lags 0 to 5 (each with some neighbours), three
// times, barriers of uneven strengths and weights that no binary fraction
// holds: the last time's correlations are the literal reading's bit for bit.
TEST_F(Spatial, CorrelationsAreTheLiteralReadingsBitForBit) {
  const int rows = 7, columns = 6, L = 5;
  std::vector<Lattice> times(3, Lattice(rows * columns));
  unsigned seed = 4242;
  for (Lattice& lattice : times) {
    for (long double& v : lattice) {
      seed = seed * 1103515245u + 12345u;
      v = static_cast<long double>(seed >> 8) / 65536.0L / 7.0L;
    }
  }
  prepare(rows, columns, QUEEN, L, times);
  p.BARRIER = true;
  const long double strengths[] = {0.9L, 0.35L, 1.2L, 0.7L, 1.0L / 3, 0.55L};
  for (int k = 1; k <= columns; ++k)
    p.BAR_STRENGTH[k] = strengths[k - 1];
  const long double weights[] = {1, 0.8L, 1.0L / 3, 0.27L, 0.6L, 1.0L / 7};
  for (int l = 0; l <= L; ++l)
    p.WEIGHT[l] = weights[l];
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  SPATIAL(AnalysisInputs(p), p);
  const MATRIX analysis = p.RP;

  MATRIX literal;
  literal_reading(p, 3, literal);  // LATTICE1 holds the last time's lattice
  for (int s = 0; s <= L; ++s) {
    for (int s1 = 0; s1 <= L; ++s1) {
      EXPECT_EQ(std::memcmp(&analysis[s][s1], &literal[s][s1], sizeof(REAL)), 0)
          << s << "," << s1 << ": " << static_cast<long double>(analysis[s][s1]) << " "
          << static_cast<long double>(literal[s][s1]);
    }
  }
}

}  // namespace
}  // namespace varnock
