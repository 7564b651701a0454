#include "spacetime/coefficients.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <string>

#include "neighbours/neighbours.h"
#include "run/messages.h"
#include "run/notation.h"
#include "run/program.h"
#include "run/runtime_error.h"
#include "spacetime/column_heading.h"

namespace varnock {
namespace {

// Most temporal lag orders of a space-time run.
constexpr int TEMP_LAG_LIMIT = 5;

// The matrix index of the lag variable (k, l) when the spatial lag orders run
// 0 .. L: 0 for the cell's own value (0, 0), then L + 1 indices per temporal lag
// order.
int matrix_index(int k, int l, int L) {
  return k == 0 ? 0 : (k - 1) * (L + 1) + l + 1;
}

// One row of a space-time table: the label k, then RP[0, index of (k, l)] or
// whatever `value` makes of it, for l = 0 .. L, each piece to both channels.
template <typename Value>
void table_row(Program& p, int k, int L, Value value) {
  both(p, integer(k, 4) + "    ");
  for (int l = 0; l <= L; ++l) {
    const int REC_NUM = (k - 1) * (L + 1) + l + 1;
    both(p, fixed(value(REC_NUM), 8, 4));
  }
  both_line(p);
}

}  // namespace

void COEFFICIENTS(Program& p) {
  ProcedureScope scope("COEFFICIENTS");
  const int K = p.MAX_TEMP_LAG;
  const int L = p.MAX_SPACE_LAG;
  const int T = p.TIME;
  // The run driver refuses a negative spatial lag order before any analysis.
  assert(K >= 1 && K <= TEMP_LAG_LIMIT && L >= 0 && L <= edition::SPACE_LAG_LIMIT);

  REAL RP_DENOM[TEMP_LAG_LIMIT + 1][edition::SPACE_LAG_LIMIT + 1];
  REAL RP_NUMER[edition::SPACE_LAG_LIMIT + 1];
  REAL SUM1, SUM2;
  std::int16_t NEIGHBOR_COUNT = 0;

  // Deviation of a neighbour sum from the grand mean, as its weighted neighbour
  // mean; a cell without neighbours keeps the empty sum 0.
  auto deviation = [&p](REAL& sum, std::int16_t count) {
    if (count > 0) sum = sum / count - p.GRAND_MEAN;
  };

  // 1. The sum of squares of every lag variable (k, l), over the times s - k of
  // the reference times s = K + 1 .. T.
  bool ONE = true;
  for (int k = 0; k <= K; ++k) {
    const int top = k == 0 ? 0 : L;
    for (int l = 0; l <= top; ++l) {
      RP_DENOM[k][l] = 0.0L;
      for (int t = T - k; t >= K - k + 1; --t) {
        p.TEMP_FILE1.seek(t - 1);
        p.TEMP_FILE1.read(p.LATTICE1.LAT1);
        for (std::int16_t r = 1; r <= p.ROWS; ++r) {
          for (std::int16_t c = 1; c <= p.COLUMNS; ++c) {
            CHECK_NEIGHBORS(p, static_cast<std::int16_t>(l), r, c, ONE, SUM2, NEIGHBOR_COUNT);
            if (NEIGHBOR_COUNT > 0) {
              const long double d = SUM2 / NEIGHBOR_COUNT - p.GRAND_MEAN;
              RP_DENOM[k][l] = RP_DENOM[k][l] + d * d;
            }
          }
        }
      }
    }
  }

  // 2. The trace expected of a correlation matrix of N lag variables.
  REAL COM_TRACE = static_cast<long double>((L + 1) * K + 1);
  REAL ACT_TRACE = 0.0L;

  // 3. The correlations. The first variable (INDEX1, SINDEX) runs from the
  // highest matrix index down; for each, one group of pairs per temporal lag
  // order INDEX2 of the second variable, from K down to INDEX1. TEMP_FILE1 gives
  // the first variable's lattice and TEMP_FILE2 the second's, so that both times
  // are in memory at once; the first variable's neighbour mean of a cell is
  // formed once and used for every spatial lag order of the group.
  for (int INDEX1 = K; INDEX1 >= 0; --INDEX1) {
    const int top = INDEX1 == 0 ? 0 : L;
    for (int SINDEX = top; SINDEX >= 0; --SINDEX) {
      int FIRST = L;
      int LAST = 0;
      for (int INDEX2 = K; INDEX2 >= INDEX1; --INDEX2) {
        // (a)
        for (int l = 0; l <= L; ++l)
          RP_NUMER[l] = 0.0L;
        // (b) Within one temporal lag order only the pairs not yet formed.
        if (INDEX2 == INDEX1) LAST = SINDEX;
        if (INDEX1 == 0 && INDEX2 == 0) FIRST = 0;
        // (c) The second variable's time t runs over the times s - INDEX2.
        for (int t = T - INDEX2; t >= K - INDEX2 + 1; --t) {
          p.TEMP_FILE1.seek(t + INDEX2 - INDEX1 - 1);
          p.TEMP_FILE1.read(p.LATTICE1.LAT1);
          p.TEMP_FILE2.seek(t - 1);
          p.TEMP_FILE2.read(p.LATTICE2.LAT2);
          for (std::int16_t r = 1; r <= p.ROWS; ++r) {
            for (std::int16_t c = 1; c <= p.COLUMNS; ++c) {
              ONE = true;
              CHECK_NEIGHBORS(p, static_cast<std::int16_t>(SINDEX), r, c, ONE, SUM1,
                              NEIGHBOR_COUNT);
              deviation(SUM1, NEIGHBOR_COUNT);
              ONE = false;
              for (int SINDEX1 = FIRST; SINDEX1 >= LAST; --SINDEX1) {
                CHECK_NEIGHBORS(p, static_cast<std::int16_t>(SINDEX1), r, c, ONE, SUM2,
                                NEIGHBOR_COUNT);
                deviation(SUM2, NEIGHBOR_COUNT);
                RP_NUMER[SINDEX1] = RP_NUMER[SINDEX1] + SUM1 * SUM2;
              }
            }
          }
        }
        // (d)
        for (int SINDEX1 = LAST; SINDEX1 <= FIRST; ++SINDEX1) {
          const int I = matrix_index(INDEX1, SINDEX, L);
          const int J = matrix_index(INDEX2, SINDEX1, L);
          p.RP[I][J] =
              RP_NUMER[SINDEX1] / std::sqrt(RP_DENOM[INDEX2][SINDEX1] * RP_DENOM[INDEX1][SINDEX]);
          p.RP[J][I] = p.RP[I][J];
          if (I == J) ACT_TRACE = ACT_TRACE + p.RP[I][J];
        }
      }
    }
  }

  // 4. The trace check, a block of four lines wholly to FILOUT and then wholly
  // to OUT.
  const std::string trace_check[] = {
      "Numerical check of trace(rp):", "    Actual trace = " + fixed(ACT_TRACE, 2, 4),
      "  Computed trace = " + fixed(COM_TRACE, 2, 4), ""};
  for (const std::string& line : trace_check)
    p.FILOUT.write_line(line);
  for (const std::string& line : trace_check)
    p.OUT.write_line(line);

  // 5.
  PAGING_PAUSE(p);

  // 6. The coefficients: row k holds RP[0, index of (k, l)] for l = 0 .. L.
  both_line(p, "                  SPATIO-TEMPORAL AUTOCORRELATION COEFFICIENTS");
  COLUMN_HEADING(p);
  for (int k = 1; k <= K; ++k) {
    table_row(p, k, L, [&p](int REC_NUM) -> long double { return p.RP[0][REC_NUM]; });
  }

  // 7.
  PAGING_PAUSE(p, false);
  LINEPRINT(p, 5);

  // 8. The z-statistics. The variance of row k takes RP[0, 0]^2 and the squared
  // spatial-lag-0 coefficients of the temporal lag orders 2 .. k.
  both_line(p, "                 Z-STATISTICS FOR AUTOCORRELATION COEFFICIENTS");
  COLUMN_HEADING(p);
  REAL SUM_R_SQUARE, VAR_R, Z;
  const int reference_cells = (T - K) * p.CELLS;
  for (int k = 1; k <= K; ++k) {
    if (k == 1) {
      SUM_R_SQUARE = p.RP[0][0] * p.RP[0][0];
    } else {
      const long double r = p.RP[0][(k - 1) * (L + 1) + 1];
      SUM_R_SQUARE = SUM_R_SQUARE + r * r;
    }
    VAR_R = (1.0L / reference_cells) * (1.0L + 2.0L * SUM_R_SQUARE);
    table_row(p, k, L, [&](int REC_NUM) -> long double {
      Z = p.RP[0][REC_NUM] / std::sqrt(static_cast<long double>(VAR_R));
      return Z;
    });
  }

  // 9.
  PAGING_PAUSE(p);
}

}  // namespace varnock
