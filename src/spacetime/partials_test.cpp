#include "spacetime/partials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/profile.h"
#include "helpers/layer_test.h"
#include "base/notation.h"
#include "base/runtime_error.h"

namespace varnock {
namespace {


class PartialsTest : public testing::ReportedLayerTest<testing::AnalysisLayer> {
 protected:
  // A correlation matrix of n variables with a unit diagonal; `upper` lists
  // the entries above the diagonal row by row: (0,1), (0,2), .., (1,2), ..
  void set_rp(int n, std::vector<long double> upper) {
    std::size_t next = 0;
    for (int i = 0; i < n; ++i) {
      p.RP[i][i] = 1.0L;
      for (int j = i + 1; j < n; ++j) {
        p.RP[i][j] = upper.at(next);
        p.RP[j][i] = upper.at(next);
        ++next;
      }
    }
  }

  // The results file, and the check that the screen got the same lines
  // followed by the closing pause.
  std::string run_partials() {
    console.add_input("\n");
    PARTIALS(p, p, p.TABLES);
    const std::string written = results();
    EXPECT_EQ(console.output(), written + " Press <Enter> to continue.\n<CLEAR>");
    return written;
  }
};

const char* const kFiveEmpty = "\n\n\n\n\n";
const char* const kHeadingLagZero =
    "\n"
    "Temporal\n"
    "lag order                       Spatial lag order\n"
    "            0   \n"
    "----------------\n";

TEST_F(PartialsTest, SpaceTimeTwoTemporalLagsMatchTheClosedForm) {
  // Variables: 0 the cell itself, 1 = (1, 0), 2 = (2, 0).
  // r1 = 0.7, r2 = 0.2, r12 = 0.5.
  p.MAX_TEMP_LAG = 2;
  p.MAX_SPACE_LAG = 0;
  p.TIME = 10;
  p.CELLS = 25;
  set_rp(3, {0.7L, 0.2L, 0.5L});
  // Lag 1: (r1 - r2 r12) / sqrt((1 - r2^2)(1 - r12^2)) = 0.6 / sqrt(0.96 * 0.75)
  //        = 0.6 / sqrt(0.72) = 1 / sqrt(2) = 0.70711.
  // Lag 2: (r2 - r1 r12) / sqrt((1 - r1^2)(1 - r12^2)) = -0.15 / sqrt(0.51 * 0.75)
  //        = -0.15 / 0.61847 = -0.24254.
  // z = partial * sqrt((T - K) * CELLS) = partial * sqrt(200) = partial * 14.14214:
  //        10.0000 and -3.42997.
  const std::string expected =
      std::string(kFiveEmpty) + "                              PARTIAL AUTOCORRELATIONS\n" +
      kHeadingLagZero +
      "   1      0.7071\n"
      "   2     -0.2425\n" +
      kFiveEmpty + "                 Z-STATISTICS FOR PARTIAL AUTOCORRELATIONS\n" +
      kHeadingLagZero +
      "   1     10.0000\n"
      "   2     -3.4300\n";
  EXPECT_EQ(run_partials(), expected);
}

TEST_F(PartialsTest, OneTemporalLagPartialIsTheCoefficient) {
  // Two variables: the only partial is RP[0][1] = 0.3 itself, and its z is
  // 0.3 * sqrt((9 - 1) * 25) = 0.3 * 14.14214 = 4.24264.
  p.MAX_TEMP_LAG = 1;
  p.MAX_SPACE_LAG = 0;
  p.TIME = 9;
  p.CELLS = 25;
  set_rp(2, {0.3L});
  const std::string written = run_partials();
  EXPECT_NE(written.find("\n   1      0.3000\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\n   1      4.2426\n"), std::string::npos) << written;
}

TEST_F(PartialsTest, SpaceTimeRowsRunOverEverySpatialLag) {
  // K = 1, L = 1: variables 0, (1, 0) = 1 and (1, 1) = 2, one row of two
  // values. With RP[0][2] = 0 and RP[1][2] = 0 the third variable is unrelated,
  // so the partial of (1, 0) is RP[0][1] = 0.5 itself and that of (1, 1) is
  // (0 - 0.5 * 0) / ... = 0. z = partial * sqrt((4 - 1) * 12) = 0.5 * 6 = 3.
  p.MAX_TEMP_LAG = 1;
  p.MAX_SPACE_LAG = 1;
  p.TIME = 4;
  p.CELLS = 12;
  set_rp(3, {0.5L, 0.0L, 0.0L});
  const std::string written = run_partials();
  EXPECT_NE(written.find("\n   1      0.5000  0.0000\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\n   1      3.0000  0.0000\n"), std::string::npos) << written;
}

TEST_F(PartialsTest, LargestSpaceTimeTable) {
  // K = 5 and the edition's largest spatial lag order: 5 * (L + 1) lag
  // variables (55 console, 40 compact), minors of that order. Each lag
  // variable correlates 0.1 with the cell itself and 0 with the others, so the
  // partial of any one is 0.1 / sqrt(1 - 0.01 * (others)): the residual of the
  // cell's value on the other lag variables has variance 1 - sum of their r^2.
  // Console: 0.1 / sqrt(1 - 0.54) = 0.14744; compact: 0.1 / sqrt(1 - 0.39) = 0.12804.
  const int L = edition::SPACE_LAG_LIMIT;
  const int lagged = 5 * (L + 1);
  p.MAX_TEMP_LAG = 5;
  p.MAX_SPACE_LAG = static_cast<std::int16_t>(L);
  p.TIME = 20;
  p.CELLS = 400;
  for (int i = 0; i <= lagged; ++i) {
    for (int j = 0; j <= lagged; ++j)
      p.RP[i][j] = i == j ? 1.0L : 0.0L;
  }
  for (int n = 1; n <= lagged; ++n)
    p.RP[0][n] = p.RP[n][0] = 0.1L;
  const long double partial = 0.1L / std::sqrt(1.0L - 0.01L * (lagged - 1));
  // z = partial * sqrt((20 - 5) * 400) = partial * sqrt(6000).
  const long double z = partial * std::sqrt(6000.0L);

  const auto lines = testing::split_lines(run_partials());
  std::string partial_row, z_row;
  for (int l = 0; l <= L; ++l) {
    partial_row += fixed(partial, 8, 4);
    z_row += fixed(z, 8, 4);
  }
  // 5 empty lines, the title and the 5-line heading block precede each table.
  ASSERT_EQ(lines.size(), 2u * (5 + 1 + 5 + 5));
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(lines[10 + k], integer(k, 4) + "    " + partial_row);
    EXPECT_EQ(lines[26 + k], integer(k, 4) + "    " + z_row);
  }
}

TEST_F(PartialsTest, PurelySpatialRows) {
  struct Case {
    std::int16_t temporal_lag, spatial_lag, cells;
    std::vector<long double> upper;
    const char* expected;
  };
  const Case cases[] = {
      // L = 0: every minor is empty (determinant 1), so the partial is
      // 1 / sqrt(1 * 1) = 1 and its z is 1 / sqrt(1 / 25) = 5.
      {0,
       0,
       25,
       {},
       "\n"
       "          1.0000         Partials\n"
       "          5.0000         z statistics\n"},
      // A negative temporal lag order prints what order 0 prints.
      {-1,
       0,
       25,
       {},
       "\n"
       "          1.0000         Partials\n"
       "          5.0000         z statistics\n"},
      // L = 1 with r = 0.4: lag 0 gives CO_FACTOR0 / |CO_FACTOR0| = 1; lag 1
      // gives -(-0.4) / sqrt(1 * 1) = 0.4. z = partial * sqrt(16) = 4 and 1.6.
      {0,
       1,
       16,
       {0.4L},
       "\n"
       "          1.0000  0.4000         Partials\n"
       "          4.0000  1.6000         z statistics\n"},
  };
  for (const Case& c : cases) {
    console.clear_output();
    p.FILOUT.rewrite();
    p.MAX_TEMP_LAG = c.temporal_lag;
    p.MAX_SPACE_LAG = c.spatial_lag;
    p.TIME = 9;
    p.CELLS = c.cells;
    set_rp(c.spatial_lag + 1, c.upper);
    EXPECT_EQ(run_partials(), c.expected)
        << "temporal lag " << c.temporal_lag << ", spatial lag " << c.spatial_lag;
  }
}

TEST_F(PartialsTest, PurelySpatialRowNamesOnAScreenSharedWithTheResults) {
  // With the results on the screen as well, the order of the pieces shows. L = 0
  // on 25 cells: partial 1, z 1 / sqrt(1 / 25) = 5. Every piece goes to FILOUT
  // and then to OUT; the partials row ends with its name and line end on FILOUT,
  // then the same on OUT; the z-statistics row puts its name on both channels
  // before ending the line on each.
  p.FILOUT.bind_console(&console);
  p.FILOUT.rewrite();
  p.MAX_TEMP_LAG = 0;
  p.MAX_SPACE_LAG = 0;
  p.TIME = 9;
  p.CELLS = 25;
  set_rp(1, {});
  console.add_input("\n");
  PARTIALS(p, p, p.TABLES);
  const std::string blanks(16, ' ');
  EXPECT_EQ(console.output(),
            "\n\n" + blanks + "  1.0000  1.0000         Partials\n         Partials\n" + blanks +
                "  5.0000  5.0000         z statistics         z statistics\n\n" +
                " Press <Enter> to continue.\n<CLEAR>");
}

TEST_F(PartialsTest, SingularMinorStopsTheRun) {
  // Variables 1 and 2 are the same, so the minor without row and column 0,
  // ((1, 1), (1, 1)), is 0. With RP[0][2] = 0.3 the cofactor of (0, 1) is
  // -(0.5 - 0.3) = -0.2: a division by zero. With RP[0][2] = 0.5 it is 0
  // as well: 0 / 0.
  struct Case {
    long double r02;
    int error;
  };
  for (const Case c : {Case{0.3L, 200}, Case{0.5L, 207}}) {
    p.MAX_TEMP_LAG = 2;
    p.MAX_SPACE_LAG = 0;
    p.TIME = 10;
    p.CELLS = 25;
    set_rp(3, {0.5L, c.r02, 1.0L});
    console.add_input("\n");
    EXPECT_EXIT(
        {
          install_fault_traps();
          PARTIALS(p, p, p.TABLES);
        },
        ::testing::ExitedWithCode(c.error), "")
        << "RP[0][2] = " << static_cast<double>(c.r02);
  }
}

TEST(Copy, MinorOmitsOneRowAndOneColumn) {
  MATRIX rp;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      rp[i][j] = 10 * i + j;
  }
  rp[3][3] = 99.0L;  // beyond DIM: never read
  MATRIX minor;
  COPY(rp, minor, 1, 2, 3);
  // Rows 0 and 2, columns 0 and 1 of rp, into rows and columns 1 .. 2.
  EXPECT_EQ(minor[1][1], 0.0L);
  EXPECT_EQ(minor[1][2], 1.0L);
  EXPECT_EQ(minor[2][1], 20.0L);
  EXPECT_EQ(minor[2][2], 21.0L);
  for (int k = 0; k < MATRIX_DIM; ++k) {  // nothing else written
    EXPECT_EQ(minor[0][k], 0.0L);
    EXPECT_EQ(minor[k][0], 0.0L);
    if (k >= 3) {
      EXPECT_EQ(minor[3][k], 0.0L);
      EXPECT_EQ(minor[k][3], 0.0L);
    }
  }
}

}  // namespace
}  // namespace varnock
