/*
 * Carries a series through an optional transformation, the per-time sums, optional differencing
 * with fresh sums, and then either the space-time or the purely spatial tables. The order matters:
 * transforming and differencing alter the series behind the passes, and the sums taken last supply
 * the centres and present counts for the correlations and z-statistics. Correlations are formed
 * from sums of products and partials from the correlations. What cannot be formed is written as
 * NaN or noted, so that one flat variable does not stop the run.
 */
#include "engine/binary64_analysis.h"

#include <cmath>
#include <limits>
#include <memory>

#include "engine/analysis_sums.h"
#include "engine/correlation_matrix.h"
#include "spacetime/matrix.h"

namespace varnock {
namespace {

constexpr double NOT_FORMED = std::numeric_limits<double>::quiet_NaN();

// The table of the aspatial statistics of every time, then the grand mean and
// variance (divisors: the present counts).
void write_aspatial(TableWriter& tables, Table table, const TimeSums& s, int label_offset) {
  tables.begin_table(table);
  double all = 0.0, all_squares = 0.0, count = 0.0;
  for (std::size_t t = 0; t < s.sum.size(); ++t) {
    const double n = s.present[t];
    const double mean = n > 0.0 ? s.sum[t] / n : 0.0;
    // Mean square less squared mean: the values 1, 2, 3, 4 give 30 / 4 - 2.5 * 2.5 = 1.25. A time
    // without present cells gets 0 instead of a division by 0.
    const double variance = n > 0.0 ? s.sum_squares[t] / n - mean * mean : 0.0;
    const double ratio = mean != 0.0 ? variance / mean : 0.0;
    // The offset is 1 after temporal differencing, so the shortened series' first entry is
    // labelled 2 and labels stay in the input's times.
    const int label = static_cast<int>(t) + 1 + label_offset;
    const Place row{table, Statistic::MEAN, label};
    tables.begin_row(row);
    tables.value({table, Statistic::MEAN, label}, mean);
    tables.value({table, Statistic::VARIANCE, label}, variance);
    tables.value({table, Statistic::VARIANCE_MEAN_RATIO, label}, ratio);
    tables.value({table, Statistic::SUM_OF_SQUARES, label}, s.sum_squares[t]);
    tables.value({table, Statistic::PRESENT_CELLS, label}, n);
    tables.end_row(row);
    all += s.sum[t];
    all_squares += s.sum_squares[t];
    count += n;
  }
  // Formed from the pooled totals, so a time with many missing cells weighs less than a full one.
  const double grand_mean = count > 0.0 ? all / count : 0.0;
  const double grand_variance = count > 0.0 ? all_squares / count - grand_mean * grand_mean : 0.0;
  tables.value({table, Statistic::GRAND_MEAN}, grand_mean);
  tables.value({table, Statistic::GRAND_VARIANCE}, grand_variance);
  tables.end_table(table);
}

void space_time(SeriesPasses& s, const Binary64Run& run, const TimeSums& sums,
                TableWriter& tables) {
  const int K = run.max_temp_lag, L = run.design.max_lag, T = s.times();
  // The centre of each time: the grand mean, or with time centring the time's
  // own mean.
  const GramSums total =
      s.space_time(run.design, K, centres_of(sums, run.time_centring), run.threads);

  const int dim = total.dim;
  std::vector<double> rp;
  const bool varies = correlations_from_sums(total.gram, dim, rp);
  // With one variable flat the whole matrix becomes NaN, so the coefficients, their z-statistics
  // and the actual trace are all NaN, while every table is still written with its usual rows.
  if (!varies) rp.assign(static_cast<std::size_t>(dim) * dim, NOT_FORMED);
  // The flat matrix is read at this index without a row offset, so rp[index(k, l)] lies in row 0:
  // the correlation of the reference field with the field at temporal lag k and spatial lag l.
  auto index = [&](int k, int l) { return matrix_index(k, l, L); };

  // The trace check.
  double actual = 0.0;
  // Each variable correlates with itself at 1, so the trace should equal the dimension, up to
  // rounding.
  for (int i = 0; i < dim; ++i)
    actual += rp[static_cast<std::size_t>(i) * dim + i];
  tables.begin_table(Table::TRACE_CHECK);
  tables.value({Table::TRACE_CHECK, Statistic::TRACE_ACTUAL}, actual);
  tables.value({Table::TRACE_CHECK, Statistic::TRACE_EXPECTED}, dim);
  tables.end_table(Table::TRACE_CHECK);

  // Writes one row per temporal lag with time 0 in its place, since these statistics pool the
  // times. value_of is called in writing order, l fastest.
  auto write_rows = [&](Table table, Statistic statistic, auto value_of) {
    tables.begin_table(table);
    for (int k = 1; k <= K; ++k) {
      const Place row{table, statistic, 0, k};
      tables.begin_row(row);
      for (int l = 0; l <= L; ++l)
        tables.value({table, statistic, 0, k, l}, value_of(k, l));
      tables.end_row(row);
    }
    tables.end_table(table);
  };
  write_rows(Table::SPACE_TIME_COEFFICIENTS, Statistic::COEFFICIENT,
             [&](int k, int l) { return rp[index(k, l)]; });

  // The present centres of the reference times take the place of
  // (T - K) x CELLS.
  double reference_cells = 0.0;
  // Reference times start at K + 1 because each needs K earlier times: with K = 2 and T = 6 they
  // are 3 to 6.
  for (int t = K + 1; t <= T; ++t)
    reference_cells += sums.present[t - 1];
  std::vector<double> var_r(K + 1);
  double sum_r_square = 0.0;
  for (int k = 1; k <= K; ++k) {
    // The running sum starts from rp[0], the reference variable's correlation with itself, and not
    // from the coefficient at k = 1. The variance in row 1 is thus 3 / reference_cells, and a
    // coefficient of 0.5 at k = 2, l = 0 makes it 3.5 / reference_cells in row 2. Each row's
    // variance serves all its spatial lags.
    const double r = k == 1 ? rp[0] : rp[index(k, 0)];
    sum_r_square = k == 1 ? r * r : sum_r_square + r * r;
    var_r[k] = 1.0 / reference_cells * (1.0 + 2.0 * sum_r_square);
  }
  write_rows(Table::SPACE_TIME_Z, Statistic::Z,
             [&](int k, int l) { return rp[index(k, l)] / std::sqrt(var_r[k]); });

  std::vector<double> partial(dim, NOT_FORMED);
  std::vector<bool> defined(dim, false);
  // When something did not vary this is skipped, and the initial NaN and false entries make every
  // partial NaN.
  if (varies) partials_from_correlations(rp, dim, partial, defined);
  auto partial_at = [&](int k, int l) {
    const int n = index(k, l);
    return defined[n] ? partial[n] : NOT_FORMED;
  };
  write_rows(Table::SPACE_TIME_PARTIALS, Statistic::PARTIAL, partial_at);
  // Partials take the plain variance 1 / n without the running sum, so their z-statistic is the
  // partial times the square root of n.
  const double root = std::sqrt(1.0 / reference_cells);
  write_rows(Table::SPACE_TIME_PARTIALS_Z, Statistic::PARTIAL_Z,
             [&](int k, int l) { return partial_at(k, l) / root; });
  tables.end_analysis(Analysis::SPACE_TIME);
}

// Every time is analysed by itself, so its own mean is the centre whatever run.time_centring says.
// The products of all times are formed together first; the loop then writes, for each time, either
// a note or its pair of tables.
void spatial(SeriesPasses& s, const Binary64Run& run, const TimeSums& sums,
             TableWriter& tables) {
  const int L = run.design.max_lag, T = s.times(), lags = L + 1;
  const SpatialSums total = s.spatial(run.design, centres_of(sums, true), run.threads);

  const std::size_t square = static_cast<std::size_t>(lags) * lags;
  for (int t = 1; t <= T; ++t) {
    // The matrices of the times lie one after another: with L = 3 each has 16 entries, and time 2
    // takes entries 16 to 31.
    const std::vector<double> gram(total.gram.begin() + square * (t - 1),
                                   total.gram.begin() + square * t);
    std::vector<double> rp;
    // A time whose present values are all the same, or with a lag whose sum
    // of squares is 0, is noted instead.
    if (!(sums.largest[t - 1] > sums.smallest[t - 1]) || !correlations_from_sums(gram, lags, rp)) {
      tables.no_variation(Table::SPATIAL, t);
      continue;
    }
    const double cells = sums.present[t - 1];
    tables.begin_table(Table::SPATIAL, t);
    const Place coefficients{Table::SPATIAL, Statistic::COEFFICIENT, t};
    tables.begin_row(coefficients);
    for (int l = 0; l <= L; ++l)
      tables.value({Table::SPATIAL, Statistic::COEFFICIENT, t, 0, l}, rp[l]);
    tables.end_row(coefficients);
    const Place z{Table::SPATIAL, Statistic::Z, t};
    tables.begin_row(z);
    double sum_r_square = 0.0;
    for (int l = 0; l <= L; ++l) {
      // The lag's own square is added before its variance is formed. At lag 0 the correlation is
      // 1, so the first variance is 3 / cells.
      sum_r_square += rp[l] * rp[l];
      const double var_r = 1.0 / cells * (1.0 + 2.0 * sum_r_square);
      tables.value({Table::SPATIAL, Statistic::Z, t, 0, l}, rp[l] / std::sqrt(var_r));
    }
    tables.end_row(z);
    tables.end_table(Table::SPATIAL, t);

    std::vector<double> partial;
    std::vector<bool> defined;
    partials_from_correlations(rp, lags, partial, defined);
    tables.begin_table(Table::SPATIAL_PARTIALS, t);
    const Place prow{Table::SPATIAL_PARTIALS, Statistic::PARTIAL, t};
    tables.begin_row(prow);
    for (int l = 0; l <= L; ++l)
      tables.value({Table::SPATIAL_PARTIALS, Statistic::PARTIAL, t, 0, l},
                   defined[l] ? partial[l] : NOT_FORMED);
    tables.end_row(prow);
    const Place zrow{Table::SPATIAL_PARTIALS, Statistic::PARTIAL_Z, t};
    tables.begin_row(zrow);
    const double root = std::sqrt(1.0 / cells);
    for (int l = 0; l <= L; ++l)
      tables.value({Table::SPATIAL_PARTIALS, Statistic::PARTIAL_Z, t, 0, l},
                   (defined[l] ? partial[l] : NOT_FORMED) / root);
    tables.end_row(zrow);
    tables.end_table(Table::SPATIAL_PARTIALS, t);
  }
  tables.end_analysis(Analysis::SPATIAL);
}

}  // namespace

void binary64_analysis(const LatticeSeries& input, const Binary64Run& run, TableWriter& tables) {
  // The gram pass is bound here, when the passes are made, which is why the overload below has no
  // need to read it.
  const std::unique_ptr<SeriesPasses> passes = local_series_passes(input, run.gram_pass);
  binary64_analysis(*passes, run, tables);
}

void binary64_analysis(SeriesPasses& passes, const Binary64Run& run, TableWriter& tables) {
  if (run.transform != TRANSFORM_TYPE::NONE) passes.transform(run.transform, run.asymptote);
  TimeSums sums = passes.time_sums(run.threads);
  write_aspatial(tables, Table::ASPATIAL, sums, 0);
  if (run.temporal_diff || run.spatial_diff) {
    passes.difference(run.design, run.temporal_diff, run.spatial_diff);
    // The earlier sums no longer describe the series, and with temporal differencing they also
    // have one time too many, so centres taken from them would be wrong.
    sums = passes.time_sums(run.threads);
    write_aspatial(tables, Table::ASPATIAL_DIFFERENCED, sums, run.temporal_diff ? 1 : 0);
  }
  if (run.max_temp_lag > 0) {
    space_time(passes, run, sums, tables);
  } else {
    spatial(passes, run, sums, tables);
  }
  if (run.analysed_series) {
    // Read after differencing, so the count matches the series handed to the callback.
    const int times = passes.times();
    passes.with_whole_series([&](const LatticeSeries& analysed) {
      run.analysed_series(analysed, times);
    });
  }
}

}  // namespace varnock
