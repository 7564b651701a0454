#include "spacetime/partials.h"

#include <cassert>
#include <cmath>

#include "base/profile.h"
#include "base/runtime_error.h"
#include "base/parameters.h"
#include "base/table_writer.h"
#include "spacetime/condition.h"
#include "spacetime/determinant.h"

namespace varnock {
namespace {

// The sign of the cofactor of entry (0, N): (-1)^N, formed as the program has
// it (N + 2 factors of -1); for N = 0 (spatial lag order 0 of the purely
// spatial analysis) one more -1 makes the partial CO_FACTOR0 / |CO_FACTOR0|.
REAL cofactor_sign(int N) {
  constexpr int NEG = -1;
  REAL SIGN = 1.0L;
  for (int I = 1; I <= N + 2; ++I)
    SIGN = SIGN * NEG;
  if (N == 0) SIGN = SIGN * NEG;
  return SIGN;
}

// The partial correlation of variable 0 and variable N of RP given all the
// others: -C(0, N) / sqrt(C(0, 0) C(N, N)). A singular minor divides by zero
// here (or makes 0/0), and a negative product from rounding is an invalid
// square root: both stop the run.
REAL partial_of(const MATRIX& RP, MATRIX& TEMP_MAT, std::int16_t N, std::int16_t FULL_DIM,
                REAL CO_FACTOR0) {
  const std::int16_t RED_DIM = static_cast<std::int16_t>(FULL_DIM - 1);
  REAL DETERM;
  COPY(RP, TEMP_MAT, 0, N, FULL_DIM);
  const REAL SIGN = cofactor_sign(N);
  DETERMINANT(TEMP_MAT, RED_DIM, DETERM);
  const REAL CO_FACTOR1 = SIGN * DETERM;

  COPY(RP, TEMP_MAT, N, N, FULL_DIM);
  DETERMINANT(TEMP_MAT, RED_DIM, DETERM);
  const REAL CO_FACTOR2 = DETERM;

  const REAL PARTIAL = -CO_FACTOR1 / std::sqrt(CO_FACTOR0 * CO_FACTOR2);
  return PARTIAL;
}

}  // namespace

void COPY(const MATRIX& RP, MATRIX& TEMP_MAT, std::int16_t ROW, std::int16_t COLUMN,
          std::int16_t DIM) {
  int I = 0;
  for (int II = 0; II < DIM; ++II) {
    if (II == ROW) continue;
    ++I;
    int J = 0;
    for (int JJ = 0; JJ < DIM; ++JJ) {
      if (JJ == COLUMN) continue;
      ++J;
      TEMP_MAT[I][J] = RP[II][JJ];
    }
  }
}

void PARTIALS(const ParameterSet& run, const CorrelationState& c, TableWriter& TABLES) {
  ProcedureScope scope("PARTIALS");
  const int K = run.MAX_TEMP_LAG;
  const int L = run.MAX_SPACE_LAG;
  // The run driver refuses spatial lag orders below 0; the table rows are the
  // temporal lag orders 1 .. 5.
  assert(L >= 0 && L <= edition::SPACE_LAG_LIMIT);
  assert(K <= TEMP_LAG_LIMIT);
  const bool space_time = K > 0;
  const Table PARTIALS_TABLE = space_time ? Table::SPACE_TIME_PARTIALS : Table::SPATIAL_PARTIALS;
  const Table Z_TABLE = space_time ? Table::SPACE_TIME_PARTIALS_Z : Table::SPATIAL_PARTIALS;
  // The time of the purely spatial analysis whose RP this is.
  const int time = space_time ? 0 : c.RP_TIME;

  // 1. Heading and size.
  TABLES.begin_table(PARTIALS_TABLE, time);
  const std::int16_t FULL_DIM = static_cast<std::int16_t>(space_time ? (L + 1) * K + 1 : L + 1);

  // 2. Every partial shares the cofactor of entry (0, 0).
  MATRIX TEMP_MAT;
  REAL DETERM;
  COPY(c.RP, TEMP_MAT, 0, 0, FULL_DIM);
  DETERMINANT(TEMP_MAT, static_cast<std::int16_t>(FULL_DIM - 1), DETERM);
  const REAL CO_FACTOR0 = DETERM;
  // Said when rounding may move the partials' printed digits.
  const long double condition = condition_number(c.RP, FULL_DIM);
  if (partials_untrustworthy(condition)) {
    TABLES.ill_conditioned({PARTIALS_TABLE, Statistic::PARTIAL_CONDITION, time, 0, -1}, condition);
  }

  // 3.
  const int LAST = space_time ? K : 1;

  // 4. The partials, each written as soon as it is computed; their z-statistics
  // are kept for the second table.
  REAL ZP[TEMP_LAG_LIMIT + 1][edition::SPACE_LAG_LIMIT + 1];
  for (int INDEX1 = 1; INDEX1 <= LAST; ++INDEX1) {
    const int row_lag = space_time ? INDEX1 : 0;
    const Place row{PARTIALS_TABLE, Statistic::PARTIAL, time, row_lag};
    TABLES.begin_row(row);
    for (int SINDEX = 0; SINDEX <= L; ++SINDEX) {
      const std::int16_t N =
          static_cast<std::int16_t>(space_time ? matrix_index(INDEX1, SINDEX, L) : SINDEX);
      const REAL PARTIAL = partial_of(c.RP, TEMP_MAT, N, FULL_DIM, CO_FACTOR0);
      TABLES.value({PARTIALS_TABLE, Statistic::PARTIAL, time, row_lag, SINDEX}, PARTIAL);
      if (space_time) {
        const int pairs = (run.TIME - K) * run.CELLS;
        ZP[INDEX1][SINDEX] = PARTIAL / std::sqrt(1.0L / pairs);
      } else {
        ZP[INDEX1][SINDEX] = PARTIAL / std::sqrt(1.0L / run.CELLS);
      }
    }
    TABLES.end_row(row);
  }
  if (space_time) TABLES.end_table(PARTIALS_TABLE);

  // 5, 6. The z-statistics: their own table in the space-time analysis, the
  // row under the partials in the purely spatial one.
  if (space_time) TABLES.begin_table(Z_TABLE);
  for (int INDEX1 = 1; INDEX1 <= LAST; ++INDEX1) {
    const int row_lag = space_time ? INDEX1 : 0;
    const Place row{Z_TABLE, Statistic::PARTIAL_Z, time, row_lag};
    TABLES.begin_row(row);
    for (int SINDEX = 0; SINDEX <= L; ++SINDEX)
      TABLES.value({Z_TABLE, Statistic::PARTIAL_Z, time, row_lag, SINDEX}, ZP[INDEX1][SINDEX]);
    TABLES.end_row(row);
  }

  // 7. The pause.
  TABLES.end_table(Z_TABLE, time);
}

}  // namespace varnock
