#include "spacetime/partials.h"

#include <cassert>
#include <cmath>

#include "editions/profile.h"
#include "run/messages.h"
#include "run/notation.h"
#include "run/program.h"
#include "run/runtime_error.h"
#include "spacetime/column_heading.h"
#include "spacetime/determinant.h"

namespace varnock {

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

void PARTIALS(Program& p) {
  ProcedureScope scope("PARTIALS");
  constexpr int NEG = -1;
  const int K = p.MAX_TEMP_LAG;
  const int L = p.MAX_SPACE_LAG;
  // The run driver refuses spatial lag orders below 0; the table rows are the
  // temporal lag orders 1 .. 5.
  assert(L >= 0 && L <= edition::SPACE_LAG_LIMIT);
  assert(K <= 5);
  const bool space_time = K > 0;

  MATRIX TEMP_MAT;
  REAL CO_FACTOR0, CO_FACTOR1, CO_FACTOR2, DETERM, SIGN, PARTIAL;
  REAL ZP[5 + 1][edition::SPACE_LAG_LIMIT + 1];
  std::int16_t FULL_DIM;

  if (space_time) {
    LINEPRINT(p, 5);
    both_line(p, "                              PARTIAL AUTOCORRELATIONS");
    COLUMN_HEADING(p);
    FULL_DIM = static_cast<std::int16_t>((L + 1) * K + 1);
  } else {
    p.FILOUT.write_line();
    p.OUT.write_line();
    FULL_DIM = static_cast<std::int16_t>(L + 1);
  }

  // Every partial shares the cofactor of entry (0, 0).
  const std::int16_t RED_DIM = static_cast<std::int16_t>(FULL_DIM - 1);
  COPY(p.RP, TEMP_MAT, 0, 0, FULL_DIM);
  DETERMINANT(TEMP_MAT, RED_DIM, DETERM);
  CO_FACTOR0 = DETERM;

  const int LAST = space_time ? K : 1;
  const char* const blank_label = "        ";

  for (int INDEX1 = 1; INDEX1 <= LAST; ++INDEX1) {
    both(p, space_time ? integer(INDEX1, 4) + "    " : blank_label);
    for (int SINDEX = 0; SINDEX <= L; ++SINDEX) {
      const std::int16_t N =
          static_cast<std::int16_t>(space_time ? (INDEX1 - 1) * (L + 1) + SINDEX + 1 : SINDEX);

      // Cofactor of entry (0, N). The sign is (-1)^N; for N = 0 (spatial lag
      // order 0 of the purely spatial analysis) one more -1 makes the partial
      // CO_FACTOR0 / |CO_FACTOR0|.
      COPY(p.RP, TEMP_MAT, 0, N, FULL_DIM);
      SIGN = 1.0L;
      for (int I = 1; I <= N + 2; ++I)
        SIGN = SIGN * NEG;
      if (N == 0) SIGN = SIGN * NEG;
      DETERMINANT(TEMP_MAT, RED_DIM, DETERM);
      CO_FACTOR1 = SIGN * DETERM;

      COPY(p.RP, TEMP_MAT, N, N, FULL_DIM);
      DETERMINANT(TEMP_MAT, RED_DIM, DETERM);
      CO_FACTOR2 = DETERM;

      // A singular minor divides by zero here (or makes 0/0), and a negative
      // product from rounding is an invalid square root: both stop the run.
      PARTIAL = -CO_FACTOR1 / std::sqrt(CO_FACTOR0 * CO_FACTOR2);
      both(p, fixed(PARTIAL, 8, 4));

      if (space_time) {
        const int pairs = (p.TIME - K) * p.CELLS;
        ZP[INDEX1][SINDEX] = PARTIAL / std::sqrt(1.0L / pairs);
      } else {
        ZP[INDEX1][SINDEX] = PARTIAL / std::sqrt(1.0L / p.CELLS);
      }
    }
    both_line(p, space_time ? "" : "         Partials");
  }

  if (space_time) {
    LINEPRINT(p, 5);
    both_line(p, "                 Z-STATISTICS FOR PARTIAL AUTOCORRELATIONS");
    COLUMN_HEADING(p);
  }

  for (int INDEX1 = 1; INDEX1 <= LAST; ++INDEX1) {
    both(p, space_time ? integer(INDEX1, 4) + "    " : blank_label);
    for (int SINDEX = 0; SINDEX <= L; ++SINDEX)
      both(p, fixed(ZP[INDEX1][SINDEX], 8, 4));
    // The row name goes to both channels before either line is ended.
    if (!space_time) both(p, "         z statistics");
    both_line(p);
  }

  PAGING_PAUSE(p);
}

}  // namespace varnock
