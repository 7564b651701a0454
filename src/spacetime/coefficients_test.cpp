#include "spacetime/coefficients.h"

#include <gtest/gtest.h>

#include "data/series_lattices.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "helpers/layer_test.h"
#include "neighbours/neighbours.h"
#include "base/runtime_error.h"

namespace varnock {
namespace {

using Lattice = std::vector<long double>;  // row after row

const std::string PAUSE = " Press <Enter> to continue.\n";
const std::string COEFFICIENT_TITLE =
    "                  SPATIO-TEMPORAL AUTOCORRELATION COEFFICIENTS";
const std::string Z_TITLE = "                 Z-STATISTICS FOR AUTOCORRELATION COEFFICIENTS";

class Coefficients : public testing::ReportedLayerTest<testing::AnalysisLayer> {
 protected:
  // The prepared lattices of times 1, 2, ... in record t - 1 of both scratch
  // files and their grand mean, as the data preparation leaves them; binary
  // weights and no barriers.
  void prepare(int rows, int columns, MASK_TYPE mask, int K, int L,
               const std::vector<Lattice>& times) {
    p.ROWS = static_cast<std::int16_t>(rows);
    p.COLUMNS = static_cast<std::int16_t>(columns);
    p.CELLS = static_cast<std::int16_t>(rows * columns);
    p.MAX_TIME = p.TIME = static_cast<std::int16_t>(times.size());
    p.MAX_TEMP_LAG = static_cast<std::int16_t>(K);
    p.MAX_SPACE_LAG = static_cast<std::int16_t>(L);
    p.MASK = mask;
    p.BARRIER = false;
    for (REAL& w : p.WEIGHT)
      w = 1.0L;
    data = times;
    // The series the analysis reads, and its export, which the literal
    // reading below reads.
    p.SERIES = LatticeSeries(rows, columns, static_cast<int>(times.size()));
    p.TEMP_FILE1.rewrite();
    p.TEMP_FILE2.rewrite();
    long double total = 0;
    int t = 0;
    for (const Lattice& lattice : times) {
      SPACE space{};
      for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
          space(r, c) = lattice[(r - 1) * columns + c - 1];
          total += space(r, c);
        }
      }
      store_lattice(space, ++t, p.SERIES);
      p.TEMP_FILE1.write(space);
      p.TEMP_FILE2.write(space);
    }
    p.GRAND_MEAN = total / (p.CELLS * static_cast<long double>(times.size()));
    console.add_input("\n\n\n\n\n\n");  // every pause
  }

  // The value of the lag variable (k, l) at cell (r, c) and reference time s:
  // the deviation of the lag-l neighbour mean at time s - k from the grand mean.
  long double lag_value(int k, int l, int s, std::int16_t r, std::int16_t c) {
    const Lattice& lattice = data[s - k - 1];
    for (int rr = 1; rr <= p.ROWS; ++rr) {
      for (int cc = 1; cc <= p.COLUMNS; ++cc) {
        p.LATTICE1.LAT1(rr, cc) = lattice[(rr - 1) * p.COLUMNS + cc - 1];
      }
    }
    REAL sum;
    std::int16_t count;
    p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
    CHECK_NEIGHBORS(p.NEIGHBOUR_TABLE, p, static_cast<std::int16_t>(l), r, c, true, sum, count);
    return count > 0 ? sum / count - p.GRAND_MEAN : 0.0L;
  }

  // The correlation of the lag variables (k1, l1) and (k2, l2) over every cell
  // and reference time K + 1 .. T, straight from its definition.
  long double reference(int k1, int l1, int k2, int l2) {
    long double ab = 0, aa = 0, bb = 0;
    for (int s = p.MAX_TEMP_LAG + 1; s <= p.TIME; ++s) {
      for (std::int16_t r = 1; r <= p.ROWS; ++r) {
        for (std::int16_t c = 1; c <= p.COLUMNS; ++c) {
          const long double a = lag_value(k1, l1, s, r, c);
          const long double b = lag_value(k2, l2, s, r, c);
          ab += a * b;
          aa += a * a;
          bb += b * b;
        }
      }
    }
    return ab / std::sqrt(aa * bb);
  }

  // The row of temporal lag order k that follows `title` in the results file.
  std::string row_after(const std::string& title, int k) {
    const std::vector<std::string> lines = testing::split_lines(results());
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != title)
      ++at;
    const std::string label = std::string(3, ' ') + std::to_string(k) + "    ";
    for (; at < lines.size(); ++at) {
      if (lines[at].compare(0, label.size(), label) == 0) return lines[at];
    }
    return "";
  }

  // The value of spatial lag order l in a table row.
  static long double value_in(const std::string& row, int l) {
    return std::stold(row.substr(8 + 8 * l, 8));
  }

  std::vector<Lattice> data;
};

// 4 x 4 across rows, K = 1, L = 1, two times: every row 1 2 3 4 at time 1 and
// 4 3 2 1 at time 2; grand mean 2.5; one reference time, 2.
// Lag-0 deviations per row: time 1 -1.5 -0.5 0.5 1.5, time 2 the reverse.
// Lag-1 means of time 1 per row: 2, 2, 3, 3, deviations -0.5 -0.5 0.5 0.5.
// Variables: index 0 = (0, 0) time 2 lag 0, sum of squares 4 * 5 = 20;
// index 1 = (1, 0) time 1 lag 0, 20; index 2 = (1, 1) time 1 lag 1, 4 * 1 = 4.
// RP[0, 1] = 4 * (-2.25 - 0.25 - 0.25 - 2.25) / 20 = -1.
// RP[0, 2] = 4 * (-0.75 - 0.25 - 0.25 - 0.75) / sqrt(20 * 4) = -8 / 8.944272
// = -0.894427. RP[1, 2] = 8 / 8.944272 = 0.894427. Trace 3.
// VAR_R = (1 + 2 * 1) / (1 * 16) = 0.1875, sqrt 0.433013: z = -2.309401 and
// -2.065591.
TEST_F(Coefficients, FourByFourAcrossRowsTwoTimes) {
  const Lattice up = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
  const Lattice down = {4, 3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1};
  prepare(4, 4, X, 1, 1, {up, down});
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  COEFFICIENTS(AnalysisInputs(p), p);

  const std::vector<std::string> lines = testing::split_lines(results());
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
            (std::vector<std::string>{"Numerical check of trace(rp):", "    Actual trace = 3.0000",
                                      "  Computed trace = 3.0000", "", COEFFICIENT_TITLE}));
  const std::string row = "   1     -1.0000 -0.8944";
  EXPECT_EQ(row_after(COEFFICIENT_TITLE, 1), row);
  EXPECT_EQ(row_after(Z_TITLE, 1), "   1     -2.3094 -2.0656");

  // Five empty lines between the coefficient row and the z-statistics title,
  // and the z row is the last line.
  std::size_t z_at = 0;
  while (z_at < lines.size() && lines[z_at] != Z_TITLE)
    ++z_at;
  ASSERT_LT(z_at, lines.size());
  ASSERT_GE(z_at, 6u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + z_at - 6, lines.begin() + z_at),
            (std::vector<std::string>{row, "", "", "", "", ""}));
  EXPECT_EQ(lines.back(), "   1     -2.3094 -2.0656");

  // The screen: the same lines, a clearing pause after the trace check, a
  // pause without clearing before the five empty lines, a clearing pause last.
  const std::string& screen = console.output();
  EXPECT_EQ(screen.find("Numerical check of trace(rp):\n"), 0u);
  EXPECT_NE(screen.find("  Computed trace = 3.0000\n\n" + PAUSE + "<CLEAR>" + COEFFICIENT_TITLE),
            std::string::npos);
  EXPECT_NE(screen.find(row + "\n" + PAUSE + "\n\n\n\n\n" + Z_TITLE + "\n"), std::string::npos);
  EXPECT_EQ(screen.substr(screen.size() - PAUSE.size() - 7), PAUSE + "<CLEAR>");
  EXPECT_EQ(results().find("Press"), std::string::npos);

  EXPECT_EQ(p.RP[0][1], -1.0L);
  EXPECT_NEAR(p.RP[0][2], -2 / std::sqrt(5.0L), 1e-10L);
  EXPECT_NEAR(p.RP[1][2], 2 / std::sqrt(5.0L), 1e-10L);
  EXPECT_EQ(p.RP[2][1], p.RP[1][2]);
}

// With the results on the screen as well, the order of the channels shows: the
// trace check is one block of four lines, written wholly to FILOUT and then
// wholly to OUT, before the clearing pause. Data as in the next test (trace 2).
TEST_F(Coefficients, TraceCheckGoesWhollyToTheResultsThenToTheScreen) {
  prepare(1, 2, ROOK, 1, 0, {{1, 3}, {2, 4}, {3, -1}});
  p.FILOUT.bind_console(&console);
  p.FILOUT.rewrite();
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  COEFFICIENTS(AnalysisInputs(p), p);
  const std::string block =
      "Numerical check of trace(rp):\n"
      "    Actual trace = 2.0000\n"
      "  Computed trace = 2.0000\n"
      "\n";
  const std::string& screen = console.output();
  EXPECT_EQ(screen.substr(0, 2 * block.size() + PAUSE.size() + 7),
            block + block + PAUSE + "<CLEAR>");
}

// 1 x 2, K = 1, L = 0, three times (1, 3), (2, 4), (3, -1): grand mean 12 / 6
// = 2, deviations (-1, 1), (0, 2), (1, -3); reference times 2 and 3.
// (0, 0) over times 2, 3: 0 + 4 + 1 + 9 = 14; (1, 0) over times 1, 2: 1 + 1 +
// 0 + 4 = 6; products time 2 x time 1: 0 + 2, time 3 x time 2: 0 - 6; in all -4.
// r = -4 / sqrt(14 * 6) = -0.436436. VAR_R = 3 / (2 * 2) = 0.75: z = -0.503953.
TEST_F(Coefficients, OneTemporalLagWithoutSpatialLags) {
  prepare(1, 2, ROOK, 1, 0, {{1, 3}, {2, 4}, {3, -1}});
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  COEFFICIENTS(AnalysisInputs(p), p);
  const std::vector<std::string> lines = testing::split_lines(results());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "    Actual trace = 2.0000");
  EXPECT_EQ(lines[2], "  Computed trace = 2.0000");
  EXPECT_EQ(row_after(COEFFICIENT_TITLE, 1), "   1     -0.4364");
  EXPECT_EQ(row_after(Z_TITLE, 1), "   1     -0.5040");
  EXPECT_EQ(row_after(COEFFICIENT_TITLE, 2), "");  // a single row
}

TEST_F(Coefficients, GeneratedSeriesMatchesTheDefinitionUnderEveryIndex) {
  // 5 x 7, five times, each time 0.8 of the one before plus noise from a small
  // linear congruential generator, so that the temporal lags correlate. Down
  // rows at lag 3 the cells of row 3 have no neighbour and enter no sum of the
  // lag variables (k, 3).
  const int rows = 5, columns = 7, K = 2, L = 3;
  std::vector<Lattice> times(5, Lattice(rows * columns));
  unsigned seed = 2024;
  for (int t = 0; t < 5; ++t) {
    for (int i = 0; i < rows * columns; ++i) {
      seed = seed * 1103515245u + 12345u;
      const long double noise = static_cast<long double>((seed >> 16) % 1000) / 100;
      times[t][i] = (t > 0 ? 0.8L * times[t - 1][i] : 0.0L) + noise;
    }
  }
  prepare(rows, columns, Y, K, L, times);
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  COEFFICIENTS(AnalysisInputs(p), p);

  // N = 2 * 4 + 1 = 9 lag variables; index 0 is (0, 0), (k, l) is
  // (k - 1) * 4 + l + 1: (1, 0) -> 1, (1, 3) -> 4, (2, 0) -> 5, (2, 3) -> 8.
  struct Variable {
    int k, l;
  };
  std::vector<Variable> by_index = {{0, 0}};
  for (int k = 1; k <= K; ++k) {
    for (int l = 0; l <= L; ++l)
      by_index.push_back({k, l});
  }
  ASSERT_EQ(by_index.size(), 9u);
  const long double tolerance = 1e-9L;
  for (int i = 0; i < 9; ++i) {
    for (int j = 0; j < 9; ++j) {
      EXPECT_EQ(p.RP[i][j], p.RP[j][i]) << i << "," << j;
      EXPECT_LE(std::fabs(p.RP[i][j]), 1.0L + 1e-9L) << i << "," << j;
      const Variable a = by_index[i], b = by_index[j];
      EXPECT_NEAR(p.RP[i][j], reference(a.k, a.l, b.k, b.l), tolerance) << i << "," << j;
    }
  }
  EXPECT_NEAR(p.RP[0][1], reference(0, 0, 1, 0), tolerance);
  EXPECT_NEAR(p.RP[0][4], reference(0, 0, 1, 3), tolerance);
  EXPECT_NEAR(p.RP[0][5], reference(0, 0, 2, 0), tolerance);
  EXPECT_NEAR(p.RP[0][8], reference(0, 0, 2, 3), tolerance);

  const std::vector<std::string> lines = testing::split_lines(results());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "    Actual trace = 9.0000");
  EXPECT_EQ(lines[2], "  Computed trace = 9.0000");

  // Row k of the coefficient table holds the coefficients of (k, 0) .. (k, 3).
  // Row k of the z table divides each by the root of (1 + 2 * (1 + the squared
  // (j, 0) coefficients of j = 2 .. k)) / ((T - K) * CELLS); the (1, 0)
  // coefficient never enters.
  const long double reference_cells = (5 - K) * rows * columns;
  const long double r20 = reference(0, 0, 2, 0);
  const long double variance[] = {0, 3 / reference_cells, (3 + 2 * r20 * r20) / reference_cells};
  EXPECT_GT(std::fabs(reference(0, 0, 1, 0)), 0.3L) << "the series should correlate in time";
  for (int k = 1; k <= K; ++k) {
    const std::string row = row_after(COEFFICIENT_TITLE, k);
    const std::string z_row = row_after(Z_TITLE, k);
    ASSERT_EQ(row.size(), 40u) << row;
    ASSERT_EQ(z_row.size(), 40u) << z_row;
    for (int l = 0; l <= L; ++l) {
      const long double r = reference(0, 0, k, l);
      EXPECT_NEAR(value_in(row, l), r, 0.00005L + 1e-9L) << "k " << k << " l " << l;
      EXPECT_NEAR(value_in(z_row, l), r / std::sqrt(variance[k]), 0.00005L + 1e-9L)
          << "k " << k << " l " << l;
    }
  }
}

// The literal reading of the correlations: every neighbour sum formed afresh
// by CHECK_NEIGHBORS on the lattices read from the scratch files for each pair
// of lag variables, the first variable's from Temp1 and the second's from
// Temp2, rounded and summed where and in the order the analysis has them.
MATRIX literal_reading(testing::AnalysisLayer& p) {
  const int K = p.MAX_TEMP_LAG, L = p.MAX_SPACE_LAG, T = p.TIME;
  REAL DENOM[TEMP_LAG_LIMIT + 1][edition::SPACE_LAG_LIMIT + 1];
  REAL SUM1, SUM2;
  std::int16_t COUNT;
  for (int k = 0; k <= K; ++k) {
    for (int l = 0; l <= (k == 0 ? 0 : L); ++l) {
      DENOM[k][l] = 0.0L;
      for (int t = T - k; t >= K - k + 1; --t) {
        p.TEMP_FILE1.seek(t - 1);
        p.TEMP_FILE1.read(p.LATTICE1.LAT1);
        for (std::int16_t r = 1; r <= p.ROWS; ++r) {
          for (std::int16_t c = 1; c <= p.COLUMNS; ++c) {
            CHECK_NEIGHBORS(p.NEIGHBOUR_TABLE, p, static_cast<std::int16_t>(l), r, c, true, SUM2,
                            COUNT);
            if (COUNT > 0) {
              const long double d = SUM2 / COUNT - p.GRAND_MEAN;
              DENOM[k][l] = DENOM[k][l] + d * d;
            }
          }
        }
      }
    }
  }
  MATRIX RP;
  for (int I1 = K; I1 >= 0; --I1) {
    for (int S = (I1 == 0 ? 0 : L); S >= 0; --S) {
      int FIRST = L, LAST = 0;
      for (int I2 = K; I2 >= I1; --I2) {
        REAL NUMER[edition::SPACE_LAG_LIMIT + 1];
        for (REAL& n : NUMER)
          n = 0.0L;
        if (I2 == I1) LAST = S;
        if (I1 == 0 && I2 == 0) FIRST = 0;
        for (int t = T - I2; t >= K - I2 + 1; --t) {
          p.TEMP_FILE1.seek(t + I2 - I1 - 1);
          p.TEMP_FILE1.read(p.LATTICE1.LAT1);
          p.TEMP_FILE2.seek(t - 1);
          p.TEMP_FILE2.read(p.LATTICE2.LAT2);
          for (std::int16_t r = 1; r <= p.ROWS; ++r) {
            for (std::int16_t c = 1; c <= p.COLUMNS; ++c) {
              CHECK_NEIGHBORS(p.NEIGHBOUR_TABLE, p, static_cast<std::int16_t>(S), r, c, true, SUM1,
                              COUNT);
              if (COUNT > 0) SUM1 = SUM1 / COUNT - p.GRAND_MEAN;
              for (int S1 = FIRST; S1 >= LAST; --S1) {
                CHECK_NEIGHBORS(p.NEIGHBOUR_TABLE, p, static_cast<std::int16_t>(S1), r, c, false,
                                SUM2, COUNT);
                if (COUNT > 0) SUM2 = SUM2 / COUNT - p.GRAND_MEAN;
                NUMER[S1] = NUMER[S1] + SUM1 * SUM2;
              }
            }
          }
        }
        for (int S1 = LAST; S1 <= FIRST; ++S1) {
          const int I = matrix_index(I1, S, L), J = matrix_index(I2, S1, L);
          RP[I][J] = NUMER[S1] / std::sqrt(DENOM[I2][S1] * DENOM[I1][S]);
          RP[J][I] = RP[I][J];
        }
      }
    }
  }
  return RP;
}

// Square pattern on 6 x 5, seven times, K = 3, L = 4, barriers with uneven
// strengths and weights that no binary fraction holds: the correlations are
// the literal reading's bit for bit (from the export, each record carrying its
// number in cell (20, 20), outside the lattice), and the lattice buffers are
// left with the lattice of time K + 1.
TEST_F(Coefficients, CorrelationsAreTheLiteralReadingsBitForBit) {
  const int rows = 6, columns = 5, K = 3, L = 4;
  std::vector<Lattice> times(7, Lattice(rows * columns));
  unsigned seed = 77;
  for (Lattice& lattice : times) {
    for (long double& v : lattice) {
      seed = seed * 1103515245u + 12345u;
      v = static_cast<long double>(seed >> 8) / 65536.0L / 3.0L;
    }
  }
  prepare(rows, columns, SQUARE, K, L, times);
  p.BARRIER = true;
  const long double strengths[] = {0.9L, 0.35L, 1.2L, 0.7L, 1.0L / 3};
  for (int k = 1; k <= columns; ++k)
    p.BAR_STRENGTH[k] = strengths[k - 1];
  const long double weights[] = {1, 0.8L, 1.0L / 3, 0.27L, 0.6L};
  for (int l = 0; l <= L; ++l)
    p.WEIGHT[l] = weights[l];
  p.TEMP_FILE1.rewrite();
  p.TEMP_FILE2.rewrite();
  for (std::size_t t = 0; t < times.size(); ++t) {
    SPACE space{};
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= columns; ++c)
        space(r, c) = times[t][(r - 1) * columns + c - 1];
    }
    space(20, 20) = 100 + static_cast<int>(t);
    p.TEMP_FILE1.write(space);
    space(20, 20) = 200 + static_cast<int>(t);
    p.TEMP_FILE2.write(space);
  }

  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  COEFFICIENTS(AnalysisInputs(p), p);
  const MATRIX analysis = p.RP;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const REAL expected = times[K][(r - 1) * columns + c - 1];
      EXPECT_EQ(p.LATTICE1.LAT1(r, c), expected);
      EXPECT_EQ(p.LATTICE2.LAT2(r, c), expected);
    }
  }

  const MATRIX literal = literal_reading(p);
  const int N = K * (L + 1) + 1;
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      EXPECT_EQ(std::memcmp(&analysis[i][j], &literal[i][j], sizeof(REAL)), 0)
          << i << "," << j << ": " << static_cast<long double>(analysis[i][j]) << " "
          << static_cast<long double>(literal[i][j]);
    }
  }
}

TEST_F(Coefficients, NoReferenceTimeStopsBeforeAnyLine) {
  // T = K: every sum is empty and the first entry is 0 / 0.
  prepare(3, 3, ROOK, 1, 1, {{1, 2, 3, 4, 5, 6, 7, 8, 9}});
  EXPECT_EXIT(
      {
        install_fault_traps();
        p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
        COEFFICIENTS(AnalysisInputs(p), p);
      },
      ::testing::ExitedWithCode(207), "");
  EXPECT_EQ(results(), "");
}

}  // namespace
}  // namespace varnock
