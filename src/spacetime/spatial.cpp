#include "spacetime/spatial.h"

#include "data/series_lattices.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/runtime_error.h"
#include "neighbours/neighbour_sums.h"
#include "spacetime/analysis_inputs.h"
#include "spacetime/centre_share.h"
#include "spacetime/partials.h"

namespace varnock {
namespace {

using LAG_SUMS = REAL[edition::SPACE_LAG_LIMIT + 1];

// True when every cell of LATTICE1 holds the same value.
bool lattice_is_constant(const AnalysisInputs& a) {
  const long double first = a.lattices.LATTICE1.LAT1(1, 1);
  for (int r = 1; r <= a.run.ROWS; ++r) {
    for (int c = 1; c <= a.run.COLUMNS; ++c) {
      if (a.lattices.LATTICE1.LAT1(r, c) != first) return false;
    }
  }
  return true;
}

// Step 2: the sums of squares of the centred neighbour means of time t at
// every lag; cells without neighbours at a lag add nothing. The deviations are
// not rounded here.
void sums_of_squares(const AnalysisInputs& a, int t, LAG_SUMS& RP_DENOM) {
  const REAL& time_mean = a.lattices.MEAN[t];
  const NeighbourSums& sums = a.neighbours.NEIGHBOUR_SUMS;
  for (int SINDEX = 0; SINDEX <= a.run.MAX_SPACE_LAG; ++SINDEX) {
    RP_DENOM[SINDEX] = 0.0L;
    std::uint64_t terms = 0;
    for (int cell = 0; cell < sums.cells; ++cell) {
      const std::int16_t NEIGHBOR_COUNT = sums.count(SINDEX, cell);
      if (NEIGHBOR_COUNT > 0) {
        const long double u = a.settings.WEIGHTED_DEVIATIONS
                                  ? sums.sums(t, cell)[SINDEX] / NEIGHBOR_COUNT -
                                        time_mean * centre_share(a, SINDEX, cell)
                                  : sums.sums(t, cell)[SINDEX] / NEIGHBOR_COUNT - time_mean;
        RP_DENOM[SINDEX] = RP_DENOM[SINDEX] + u * u;
        ++terms;
      }
    }
    a.TALLY.multiply_adds += terms;
  }
}

// A lag without variation would divide 0 by 0 in every coefficient that uses
// it. A lattice whose values are all equal does not vary either, even where the
// rounding of its mean leaves tiny deviations that would give coefficients made
// of rounding noise.
bool time_varies(const AnalysisInputs& a, const LAG_SUMS& RP_DENOM) {
  if (lattice_is_constant(a)) return false;
  for (int SINDEX = 0; SINDEX <= a.run.MAX_SPACE_LAG; ++SINDEX) {
    if (RP_DENOM[SINDEX] == 0.0L) return false;
  }
  return true;
}

// Step 3: cross products and coefficients into RP. A cell enters the pair of
// lags (SINDEX, SINDEX1) only when it has neighbours at both. The centred
// neighbour means of the time are rounded to REAL once, as the cross products
// take them (a cell without neighbours keeps the empty sum 0).
void correlations(const AnalysisInputs& a, int t, const LAG_SUMS& RP_DENOM, MATRIX& RP) {
  const int L = a.run.MAX_SPACE_LAG;
  const REAL& time_mean = a.lattices.MEAN[t];
  const NeighbourSums& sums = a.neighbours.NEIGHBOUR_SUMS;
  const int lags = sums.lags;
  std::vector<REAL> centred(static_cast<std::size_t>(sums.cells) * lags);
  for (int cell = 0; cell < sums.cells; ++cell) {
    for (int SINDEX = 0; SINDEX <= L; ++SINDEX) {
      REAL SUM = sums.sums(t, cell)[SINDEX];
      const std::int16_t NEIGHBOR_COUNT = sums.count(SINDEX, cell);
      if (NEIGHBOR_COUNT > 0) {
        if (a.settings.WEIGHTED_DEVIATIONS) {
          SUM = SUM / NEIGHBOR_COUNT - time_mean * centre_share(a, SINDEX, cell);
        } else {
          SUM = SUM / NEIGHBOR_COUNT - time_mean;
        }
      }
      centred[static_cast<std::size_t>(cell) * lags + SINDEX] = SUM;
    }
  }

  LAG_SUMS RP_NUMER;
  for (int SINDEX = 0; SINDEX <= L; ++SINDEX) {
    for (int SINDEX1 = SINDEX; SINDEX1 <= L; ++SINDEX1)
      RP_NUMER[SINDEX1] = 0.0L;
    std::uint64_t terms = 0;
    for (int cell = 0; cell < sums.cells; ++cell) {
      const REAL* u = &centred[static_cast<std::size_t>(cell) * lags];
      const REAL SUM1 = u[SINDEX];
      for (int SINDEX1 = SINDEX; SINDEX1 <= L; ++SINDEX1) {
        if (sums.count(SINDEX1, cell) > 0) {
          const REAL SUM2 = u[SINDEX1];
          RP_NUMER[SINDEX1] = RP_NUMER[SINDEX1] + SUM2 * SUM1;
          ++terms;
        }
      }
    }
    a.TALLY.multiply_adds += terms;
    for (int SINDEX1 = SINDEX; SINDEX1 <= L; ++SINDEX1) {
      RP[SINDEX][SINDEX1] = RP_NUMER[SINDEX1] / std::sqrt(RP_DENOM[SINDEX1] * RP_DENOM[SINDEX]);
      RP[SINDEX1][SINDEX] = RP[SINDEX][SINDEX1];
    }
  }
}

// Steps 4 and 5: the time's table, the coefficients and their z-statistics;
// each z-statistic is computed as it is written. The variance of lag s takes
// the squared coefficients of every lag 0 .. s.
void write_table(const AnalysisInputs& a, int t, const MATRIX& RP) {
  const int L = a.run.MAX_SPACE_LAG;
  constexpr Table TABLE = Table::SPATIAL;
  a.TABLES.begin_table(TABLE, t);
  const Place coefficients{TABLE, Statistic::COEFFICIENT, t};
  a.TABLES.begin_row(coefficients);
  for (int SINDEX = 0; SINDEX <= L; ++SINDEX)
    a.TABLES.value({TABLE, Statistic::COEFFICIENT, t, 0, SINDEX}, RP[0][SINDEX]);
  a.TABLES.end_row(coefficients);

  REAL SUM_R_SQUARE, VAR_R, Z;
  const Place z{TABLE, Statistic::Z, t};
  a.TABLES.begin_row(z);
  for (int SINDEX = 0; SINDEX <= L; ++SINDEX) {
    const long double r = RP[0][SINDEX];
    if (SINDEX == 0) {
      SUM_R_SQUARE = r * r;
    } else {
      SUM_R_SQUARE = SUM_R_SQUARE + r * r;
    }
    VAR_R = (1.0L / a.run.CELLS) * (1.0L + 2.0L * SUM_R_SQUARE);
    Z = r / std::sqrt(static_cast<long double>(VAR_R));
    a.TABLES.value({TABLE, Statistic::Z, t, 0, SINDEX}, Z);
  }
  a.TABLES.end_row(z);
  a.TABLES.end_table(TABLE, t);
}

}  // namespace

void SPATIAL(const AnalysisInputs& a, CorrelationState& c) {
  ProcedureScope scope("SPATIAL");
  assert(a.run.MAX_SPACE_LAG >= 0 && a.run.MAX_SPACE_LAG <= edition::SPACE_LAG_LIMIT);

  start_neighbour_sums(a.run, a.neighbours);
  LAG_SUMS RP_DENOM;
  for (int TINDEX = 1; TINDEX <= a.run.TIME; ++TINDEX) {
    // 1. The time's lattice, into LATTICE1 as well, and its neighbour sums at
    // every lag, lag by lag.
    load_lattice(a.lattices.SERIES, TINDEX, a.lattices.LATTICE1.LAT1);
    for (int SINDEX = 0; SINDEX <= a.run.MAX_SPACE_LAG; ++SINDEX)
      form_neighbour_sums(a.neighbours, a.TALLY, TINDEX, SINDEX, a.lattices.SERIES);
    // 2.
    sums_of_squares(a, TINDEX, RP_DENOM);
    // A time without variation is reported with a note instead, and the
    // analysis goes on with the next time.
    if (!time_varies(a, RP_DENOM)) {
      a.TABLES.no_variation(Table::SPATIAL, TINDEX);
      continue;
    }
    // 3.
    correlations(a, TINDEX, RP_DENOM, c.RP);
    // 4, 5.
    write_table(a, TINDEX, c.RP);
    c.RP_TIME = TINDEX;
    PARTIALS(a.run, c, a.TABLES);
  }
  a.TABLES.end_analysis(Analysis::SPATIAL);
}

}  // namespace varnock
