#include "neighbours/spatial.h"

#include <cassert>
#include <cmath>
#include <cstdint>

#include "neighbours/neighbours.h"
#include "run/messages.h"
#include "run/notation.h"
#include "run/program.h"
#include "run/runtime_error.h"
#include "spacetime/column_heading.h"
#include "spacetime/partials.h"

namespace varnock {
namespace {

// True when every cell of LATTICE1 holds the same value.
bool lattice_is_constant(const Program& p) {
  const long double first = p.LATTICE1.LAT1(1, 1);
  for (int r = 1; r <= p.ROWS; ++r) {
    for (int c = 1; c <= p.COLUMNS; ++c) {
      if (p.LATTICE1.LAT1(r, c) != first) return false;
    }
  }
  return true;
}

}  // namespace

void SPATIAL(Program& p) {
  ProcedureScope scope("SPATIAL");
  const int L = p.MAX_SPACE_LAG;
  assert(L >= 0 && L <= edition::SPACE_LAG_LIMIT);

  REAL RP_DENOM[edition::SPACE_LAG_LIMIT + 1];
  REAL RP_NUMER[edition::SPACE_LAG_LIMIT + 1];
  REAL SUM1, SUM2, SUM_R_SQUARE, VAR_R, Z;
  std::int16_t NEIGHBOR_COUNT = 0;

  for (int TINDEX = 1; TINDEX <= p.TIME; ++TINDEX) {
    const REAL& time_mean = p.MEAN[TINDEX];

    // 1.
    p.TEMP_FILE1.seek(TINDEX - 1);
    p.TEMP_FILE1.read(p.LATTICE1.LAT1);

    // 2. Sums of squares of the centred neighbour means; cells without
    // neighbours at a lag add nothing.
    for (int SINDEX = 0; SINDEX <= L; ++SINDEX) {
      RP_DENOM[SINDEX] = 0.0L;
      for (std::int16_t RINDEX = 1; RINDEX <= p.ROWS; ++RINDEX) {
        for (std::int16_t CINDEX = 1; CINDEX <= p.COLUMNS; ++CINDEX) {
          CHECK_NEIGHBORS(p, static_cast<std::int16_t>(SINDEX), RINDEX, CINDEX, true, SUM1,
                          NEIGHBOR_COUNT);
          if (NEIGHBOR_COUNT > 0) {
            const long double u = SUM1 / NEIGHBOR_COUNT - time_mean;
            RP_DENOM[SINDEX] = RP_DENOM[SINDEX] + u * u;
          }
        }
      }
    }

    // A lag without variation would divide 0 by 0 in every coefficient that
    // uses it; such a time is reported with a note instead, and the analysis
    // goes on with the next time. A lattice whose values are all equal does not
    // vary either, even where the rounding of its mean leaves tiny deviations
    // that would give coefficients made of rounding noise.
    bool varies = !lattice_is_constant(p);
    for (int SINDEX = 0; SINDEX <= L; ++SINDEX) {
      if (RP_DENOM[SINDEX] == 0.0L) varies = false;
    }

    // 3. Cross products and coefficients: a cell enters the pair of lags
    // (SINDEX, SINDEX1) only when it has neighbours at both.
    for (int SINDEX = 0; varies && SINDEX <= L; ++SINDEX) {
      for (int SINDEX1 = SINDEX; SINDEX1 <= L; ++SINDEX1)
        RP_NUMER[SINDEX1] = 0.0L;
      for (std::int16_t RINDEX = 1; RINDEX <= p.ROWS; ++RINDEX) {
        for (std::int16_t CINDEX = 1; CINDEX <= p.COLUMNS; ++CINDEX) {
          CHECK_NEIGHBORS(p, static_cast<std::int16_t>(SINDEX), RINDEX, CINDEX, true, SUM1,
                          NEIGHBOR_COUNT);
          if (NEIGHBOR_COUNT > 0) SUM1 = SUM1 / NEIGHBOR_COUNT - time_mean;
          for (int SINDEX1 = SINDEX; SINDEX1 <= L; ++SINDEX1) {
            CHECK_NEIGHBORS(p, static_cast<std::int16_t>(SINDEX1), RINDEX, CINDEX, true, SUM2,
                            NEIGHBOR_COUNT);
            if (NEIGHBOR_COUNT > 0) {
              SUM2 = SUM2 / NEIGHBOR_COUNT - time_mean;
              RP_NUMER[SINDEX1] = RP_NUMER[SINDEX1] + SUM2 * SUM1;
            }
          }
        }
      }
      for (int SINDEX1 = SINDEX; SINDEX1 <= L; ++SINDEX1) {
        p.RP[SINDEX][SINDEX1] = RP_NUMER[SINDEX1] / std::sqrt(RP_DENOM[SINDEX1] * RP_DENOM[SINDEX]);
        p.RP[SINDEX1][SINDEX] = p.RP[SINDEX][SINDEX1];
      }
    }

    // The table: title, heading, coefficients, and the z-statistics lag by lag.
    LINEPRINT(p, 5);
    both_line(p, "    SPATIAL AUTOCORRELATION COEFFICIENTS FOR TIME = " + integer(TINDEX, 2));
    if (!varies) {
      both_line(p, "NOTE: no variation at this time --- coefficients not computed");
      continue;
    }
    COLUMN_HEADING(p);
    both(p, "        ");
    for (int SINDEX = 0; SINDEX <= L; ++SINDEX)
      both(p, fixed(p.RP[0][SINDEX], 8, 4));
    both_line(p, "         Autocorrelations");
    // The variance of lag s takes the squared coefficients of every lag 0 .. s.
    both(p, "        ");
    for (int SINDEX = 0; SINDEX <= L; ++SINDEX) {
      const long double r = p.RP[0][SINDEX];
      if (SINDEX == 0) {
        SUM_R_SQUARE = r * r;
      } else {
        SUM_R_SQUARE = SUM_R_SQUARE + r * r;
      }
      VAR_R = (1.0L / p.CELLS) * (1.0L + 2.0L * SUM_R_SQUARE);
      Z = r / std::sqrt(static_cast<long double>(VAR_R));
      both(p, fixed(Z, 8, 4));
    }
    both_line(p, "         z-statistics");

    PARTIALS(p);
  }

  PAGING_PAUSE(p);
}

}  // namespace varnock
