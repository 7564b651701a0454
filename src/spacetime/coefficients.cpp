#include "spacetime/coefficients.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/runtime_error.h"
#include "data/series_lattices.h"
#include "neighbours/neighbour_sums.h"
#include "spacetime/analysis_inputs.h"
#include "spacetime/centre_share.h"

namespace varnock {
namespace {

// Sums of squares of the lag variables, by temporal lag order 0 .. 5 and
// spatial lag order.
using DENOMINATORS = REAL[TEMP_LAG_LIMIT + 1][edition::SPACE_LAG_LIMIT + 1];

// The centre of the lag variables of time t: the grand mean, or the time's own
// mean with TIME_CENTRING.
const REAL& centre(const AnalysisInputs& a, int t) {
  return a.settings.TIME_CENTRING ? a.lattices.MEAN[t] : a.lattices.GRAND_MEAN;
}

// Deviation of a neighbour sum of time t from its centre, as its weighted
// neighbour mean; a cell without neighbours keeps the empty sum 0.
void deviation(const AnalysisInputs& a, REAL& sum, std::int16_t count, int t, int l, int cell) {
  if (count > 0) {
    if (a.settings.WEIGHTED_DEVIATIONS) {
      sum = sum / count - centre(a, t) * centre_share(a, l, cell);
    } else {
      sum = sum / count - centre(a, t);
    }
  }
}

// The neighbour sums of time t at spatial lag order l, formed from the series
// when first needed.
const NeighbourSums& sums_at(const AnalysisInputs& a, int t, int l) {
  if (!a.neighbours.NEIGHBOUR_SUMS.formed(t, l))
    form_neighbour_sums(a.neighbours, a.TALLY, t, l, a.lattices.SERIES);
  return a.neighbours.NEIGHBOUR_SUMS;
}

// Step 1: the sum of squares of every lag variable (k, l), over the times s - k
// of the reference times s = K + 1 .. T. The deviations are not rounded here.
// These are the first uses of every neighbour sum of the analysis.
void sums_of_squares(const AnalysisInputs& a, DENOMINATORS& RP_DENOM) {
  const int K = a.run.MAX_TEMP_LAG, L = a.run.MAX_SPACE_LAG, T = a.run.TIME;
  for (int k = 0; k <= K; ++k) {
    const int top = k == 0 ? 0 : L;
    for (int l = 0; l <= top; ++l) {
      RP_DENOM[k][l] = 0.0L;
      for (int t = T - k; t >= K - k + 1; --t) {
        const NeighbourSums& sums = sums_at(a, t, l);
        std::uint64_t terms = 0;
        for (int cell = 0; cell < sums.cells; ++cell) {
          const std::int16_t NEIGHBOR_COUNT = sums.count(l, cell);
          if (NEIGHBOR_COUNT > 0) {
            const long double d = a.settings.WEIGHTED_DEVIATIONS
                                      ? sums.sums(t, cell)[l] / NEIGHBOR_COUNT -
                                            centre(a, t) * centre_share(a, l, cell)
                                      : sums.sums(t, cell)[l] / NEIGHBOR_COUNT - centre(a, t);
            RP_DENOM[k][l] = RP_DENOM[k][l] + d * d;
            ++terms;
          }
        }
        a.TALLY.multiply_adds += terms;
      }
    }
  }
}

// The lag variables' values of every formed (time, lag, cell): the deviation of
// the neighbour mean from the grand mean, rounded to REAL as the sums of
// products take it. Laid out as NeighbourSums: [time - 1][cell][lag].
struct Deviations {
  const REAL* at(int time, int cell) const {
    return &value[(static_cast<std::size_t>(time - 1) * cells + cell) * lags];
  }
  int cells, lags;
  std::vector<REAL> value;
};

Deviations deviations(const AnalysisInputs& a) {
  const NeighbourSums& sums = a.neighbours.NEIGHBOUR_SUMS;
  Deviations dev{sums.cells, sums.lags, {}};
  dev.value.resize(static_cast<std::size_t>(a.run.TIME) * sums.cells * sums.lags);
  for (int t = 1; t <= a.run.TIME; ++t) {
    for (int l = 0; l < sums.lags; ++l) {
      if (!sums.formed(t, l)) continue;
      for (int cell = 0; cell < sums.cells; ++cell) {
        REAL SUM = sums.sums(t, cell)[l];
        deviation(a, SUM, sums.count(l, cell), t, l, cell);
        dev.value[(static_cast<std::size_t>(t - 1) * sums.cells + cell) * sums.lags + l] = SUM;
      }
    }
  }
  return dev;
}

// Step 3 (c): the sums of products of the first variable (INDEX1, SINDEX) with
// the second variables (INDEX2, SINDEX1), SINDEX1 from FIRST down to LAST, over
// the reference times, cells row after row, from the deviations.
void sums_of_products(const AnalysisInputs& a, const Deviations& dev, int INDEX1, int SINDEX,
                      int INDEX2, int FIRST, int LAST,
                      REAL (&RP_NUMER)[edition::SPACE_LAG_LIMIT + 1]) {
  const int K = a.run.MAX_TEMP_LAG, T = a.run.TIME;
  for (int t = T - INDEX2; t >= K - INDEX2 + 1; --t) {
    const int first_time = t + INDEX2 - INDEX1;
    assert(a.neighbours.NEIGHBOUR_SUMS.formed(first_time, SINDEX));
    assert(a.neighbours.NEIGHBOUR_SUMS.formed(t, FIRST) &&
           a.neighbours.NEIGHBOUR_SUMS.formed(t, LAST));
    for (int cell = 0; cell < dev.cells; ++cell) {
      const REAL SUM1 = dev.at(first_time, cell)[SINDEX];
      const REAL* SUM2 = dev.at(t, cell);
      for (int SINDEX1 = FIRST; SINDEX1 >= LAST; --SINDEX1)
        RP_NUMER[SINDEX1] = RP_NUMER[SINDEX1] + SUM1 * SUM2[SINDEX1];
    }
    a.TALLY.multiply_adds += static_cast<std::uint64_t>(dev.cells) * (FIRST - LAST + 1);
  }
}

// Step 3: the correlations. The first variable (INDEX1, SINDEX) runs from the
// highest matrix index down; for each, one group of pairs per temporal lag
// order INDEX2 of the second variable, from K down to INDEX1, so that every
// unordered pair is formed once. The diagonal entries add up to ACT_TRACE.
void correlations(const AnalysisInputs& a, const Deviations& dev, const DENOMINATORS& RP_DENOM,
                  MATRIX& RP, REAL& ACT_TRACE) {
  const int K = a.run.MAX_TEMP_LAG, L = a.run.MAX_SPACE_LAG;
  REAL RP_NUMER[edition::SPACE_LAG_LIMIT + 1];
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
        // (c)
        sums_of_products(a, dev, INDEX1, SINDEX, INDEX2, FIRST, LAST, RP_NUMER);
        // (d)
        for (int SINDEX1 = LAST; SINDEX1 <= FIRST; ++SINDEX1) {
          const int I = matrix_index(INDEX1, SINDEX, L);
          const int J = matrix_index(INDEX2, SINDEX1, L);
          RP[I][J] =
              RP_NUMER[SINDEX1] / std::sqrt(RP_DENOM[INDEX2][SINDEX1] * RP_DENOM[INDEX1][SINDEX]);
          RP[J][I] = RP[I][J];
          if (I == J) ACT_TRACE = ACT_TRACE + RP[I][J];
        }
      }
    }
  }
}

// Steps 4 and 5: the trace check and its pause.
void write_trace_check(const AnalysisInputs& a, REAL ACT_TRACE, REAL COM_TRACE) {
  a.TABLES.begin_table(Table::TRACE_CHECK);
  a.TABLES.value({Table::TRACE_CHECK, Statistic::TRACE_ACTUAL}, ACT_TRACE);
  a.TABLES.value({Table::TRACE_CHECK, Statistic::TRACE_EXPECTED}, COM_TRACE);
  a.TABLES.end_table(Table::TRACE_CHECK);
}

// Steps 6 and 7: row k holds RP[0, index of (k, l)] for l = 0 .. L.
void write_coefficients(const AnalysisInputs& a, const MATRIX& RP) {
  const int K = a.run.MAX_TEMP_LAG, L = a.run.MAX_SPACE_LAG;
  constexpr Table TABLE = Table::SPACE_TIME_COEFFICIENTS;
  a.TABLES.begin_table(TABLE);
  for (int k = 1; k <= K; ++k) {
    const Place row{TABLE, Statistic::COEFFICIENT, 0, k};
    a.TABLES.begin_row(row);
    for (int l = 0; l <= L; ++l) {
      const int REC_NUM = matrix_index(k, l, L);
      a.TABLES.value({TABLE, Statistic::COEFFICIENT, 0, k, l}, RP[0][REC_NUM]);
    }
    a.TABLES.end_row(row);
  }
  a.TABLES.end_table(TABLE);
}

// Steps 8 and 9: the z-statistics. The variance of row k takes RP[0, 0]^2 and
// the squared spatial-lag-0 coefficients of the temporal lag orders 2 .. k.
void write_z_statistics(const AnalysisInputs& a, const MATRIX& RP) {
  const int K = a.run.MAX_TEMP_LAG, L = a.run.MAX_SPACE_LAG, T = a.run.TIME;
  constexpr Table TABLE = Table::SPACE_TIME_Z;
  a.TABLES.begin_table(TABLE);
  REAL SUM_R_SQUARE, VAR_R, Z;
  const int reference_cells = (T - K) * a.run.CELLS;
  for (int k = 1; k <= K; ++k) {
    if (k == 1) {
      SUM_R_SQUARE = RP[0][0] * RP[0][0];
    } else {
      const long double r = RP[0][matrix_index(k, 0, L)];
      SUM_R_SQUARE = SUM_R_SQUARE + r * r;
    }
    VAR_R = (1.0L / reference_cells) * (1.0L + 2.0L * SUM_R_SQUARE);
    const Place row{TABLE, Statistic::Z, 0, k};
    a.TABLES.begin_row(row);
    for (int l = 0; l <= L; ++l) {
      const int REC_NUM = matrix_index(k, l, L);
      Z = RP[0][REC_NUM] / std::sqrt(static_cast<long double>(VAR_R));
      a.TABLES.value({TABLE, Statistic::Z, 0, k, l}, Z);
    }
    a.TABLES.end_row(row);
  }
  a.TABLES.end_table(TABLE);
}

}  // namespace

void COEFFICIENTS(const AnalysisInputs& a, CorrelationState& c) {
  ProcedureScope scope("COEFFICIENTS");
  const int K = a.run.MAX_TEMP_LAG;
  const int L = a.run.MAX_SPACE_LAG;
  // The run driver refuses a negative spatial lag order before any analysis.
  assert(K >= 1 && K <= TEMP_LAG_LIMIT && L >= 0 && L <= edition::SPACE_LAG_LIMIT);

  // Each neighbour sum is formed once, from the series, where first needed.
  start_neighbour_sums(a.run, a.neighbours);

  // 1.
  DENOMINATORS RP_DENOM;
  sums_of_squares(a, RP_DENOM);
  const Deviations dev = deviations(a);

  // 2. The trace expected of a correlation matrix of N lag variables.
  const REAL COM_TRACE = static_cast<long double>((L + 1) * K + 1);
  REAL ACT_TRACE = 0.0L;

  // 3.
  correlations(a, dev, RP_DENOM, c.RP, ACT_TRACE);
  // The lattice buffers are left with the lattices of time K + 1, which a
  // later run's smaller lattice keeps beyond its own cells in its records.
  if (a.run.TIME > K) {
    load_lattice(a.lattices.SERIES, K + 1, a.lattices.LATTICE1.LAT1);
    load_lattice(a.lattices.SERIES, K + 1, a.lattices.LATTICE2.LAT2);
  }

  // 4 to 9.
  write_trace_check(a, ACT_TRACE, COM_TRACE);
  write_coefficients(a, c.RP);
  write_z_statistics(a, c.RP);
}

}  // namespace varnock
