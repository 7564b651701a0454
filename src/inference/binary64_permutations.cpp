/*
 * Tests an analysed series by shuffling it many times and recomputing the same flat array of
 * coefficients and partials for each shuffle. The input is first prepared, then its centres are
 * fixed once and the observed values are computed. Worker threads next claim permutation numbers
 * from a shared counter, and each writes to the result slots of its own number. The summaries are
 * formed after all workers have ended, and the tables are cut from them by index.
 */
#include "inference/binary64_permutations.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "base/parallel.h"
#include "engine/analysis_sums.h"
#include "engine/correlation_matrix.h"
#include "engine/lag_fields64.h"
#include "engine/prepared_series.h"
#include "engine/row_blocks.h"
#include "inference/permutation_tables.h"
#include "inference/series_shuffle.h"

namespace varnock {

EngineStatistics::EngineStatistics(const LatticeSeries& analysed, const LatticeDesign& design,
                                   int K, bool time_centring, int threads)
    : design_(design), K_(K), L_(design.max_lag), times_(analysed.times()) {
  // Variable 0 is the undelayed field and the rest are the (k, l) pairs. K = 2 and L = 1 give dim_
  // = 5 and count_ = 8: four coefficients, then four partials. Purely spatial, 4 times with L = 2
  // give 16 values.
  dim_ = K_ * (L_ + 1) + 1;
  count_ = K_ > 0 ? 2 * (dim_ - 1) : times_ * 2 * L_;
  const LagFields64 fields(design_);
  blocks_ = row_blocks(analysed.rows(), analysed.columns(), fields.halo()).count;
  const TimeSums sums = time_sums(analysed, threads);
  // The purely spatial analysis reads one centre for each time, so time centring is forced there
  // whatever the caller asked.
  centres_ = centres_of(sums, K_ > 0 ? time_centring : true);
  for (int t = 0; t < times_; ++t)
    varies_.push_back(sums.largest[t] > sums.smallest[t]);
}

void EngineStatistics::evaluate(const LatticeSeries& series, int threads, double* values,
                                bool* defined) const {
  // Everything starts as undefined, so the early exits below need only stop: what they skip stays
  // 0 and not defined.
  std::fill(values, values + count_, 0.0);
  std::fill(defined, defined + count_, false);
  std::vector<double> rp, partial;
  std::vector<bool> formed;
  if (K_ > 0) {
    const GramSums sums = space_time_gram(series, design_, K_, centres_, threads);
    if (!correlations_from_sums(sums.gram, dim_, rp)) return;
    partials_from_correlations(rp, dim_, partial, formed);
    // Row 0 of the matrix holds the correlations with variable 0. With dim_ = 5, n = 1 goes to
    // entry 0 and its partial to entry 4, matching coefficient_index and partial_index.
    for (int n = 1; n < dim_; ++n) {
      values[n - 1] = rp[static_cast<std::size_t>(n)];
      defined[n - 1] = true;
      values[dim_ - 1 + n - 1] = formed[n] ? partial[n] : 0.0;
      defined[dim_ - 1 + n - 1] = formed[n];
    }
    return;
  }
  if (L_ == 0) return;
  const SpatialSums sums = spatial_gram(series, design_, centres_, threads);
  const int lags = L_ + 1;
  const std::size_t square = static_cast<std::size_t>(lags) * lags;
  for (int t = 1; t <= times_; ++t) {
    // varies_ was taken from the analysed series and holds for its permutations too, as a null
    // keeps each time's values.
    if (!varies_[t - 1]) continue;
    // The times' matrices lie one after another. With L = 2 each has 9 entries, so time 2 takes
    // entries 9 to 17.
    const std::vector<double> gram(sums.gram.begin() + square * (t - 1),
                                   sums.gram.begin() + square * t);
    // A time whose correlations cannot be formed is skipped alone; the other times are still
    // evaluated.
    if (!correlations_from_sums(gram, lags, rp)) continue;
    partials_from_correlations(rp, lags, partial, formed);
    for (int l = 1; l <= L_; ++l) {
      values[spatial_coefficient_index(t, l)] = rp[static_cast<std::size_t>(l)];
      defined[spatial_coefficient_index(t, l)] = true;
      values[spatial_partial_index(t, l)] = formed[l] ? partial[l] : 0.0;
      defined[spatial_partial_index(t, l)] = formed[l];
    }
  }
}

PermutationConcurrency permutation_concurrency(int blocks, int threads, int permutations,
                                               double copy_bytes) {
  PermutationConcurrency c;
  // Threads beyond one for each block would have no work within a permutation, so the surplus goes
  // to running more at once: 3 blocks and 7 threads give 3 threads each and 7 / 3 = 2 at once.
  c.threads_each = std::max(1, std::min(threads, blocks));
  c.at_once = std::max(1, std::min(permutations, threads / c.threads_each));
  constexpr double BUDGET = 1024.0 * 1024.0 * 1024.0;
  // Only the number in flight is cut, not threads_each, and one copy is allowed even when it
  // exceeds the budget. Eight copies of 3e8 bytes are over 1 GiB, so 3 run at once.
  if (copy_bytes > 0.0 && c.at_once * copy_bytes > BUDGET)
    c.at_once = std::max(1, static_cast<int>(BUDGET / copy_bytes));
  return c;
}

namespace {

// The bytes of one permuted copy: the values in their own type and the mask.
double series_bytes(const LatticeSeries& s) {
  const double values = static_cast<double>(s.size());
  return values * (s.value_type() == LatticeSeries::ValueType::BINARY32 ? 4.0 : 8.0) +
         (s.all_present() ? 0.0 : values);
}

}  // namespace

PermutationResult run_engine_permutations(const EngineStatistics& statistics,
                                          const LatticeSeries& analysed,
                                          const EngineOptions& options) {
  const int count = statistics.value_count();
  std::vector<double> observed(static_cast<std::size_t>(count));
  // A plain bool array, because evaluate writes through a bool pointer and std::vector<bool> packs
  // its elements into bits and cannot supply one.
  auto defined = std::make_unique<bool[]>(static_cast<std::size_t>(count));
  statistics.evaluate(analysed, options.threads, observed.data(), defined.get());
  const SeriesShuffle shuffle(analysed, options.null, options.seed);

  PermutationResult result(options.permutations, count);
  // Nothing to test (no variation, no lags): no permutation is made.
  if (std::none_of(defined.get(), defined.get() + count, [](bool d) { return d; })) {
    // One summary for each value is kept even here, so that callers can index them as after a full
    // run.
    result.summaries.resize(static_cast<std::size_t>(count));
    return result;
  }
  const PermutationConcurrency c =
      permutation_concurrency(statistics.blocks(), options.threads, options.permutations,
                              series_bytes(analysed));
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // Which thread claims which index varies from run to run, but the shuffle and the result slot
  // depend on the index alone. Each worker's last claim runs past the end and stops its loop.
  std::atomic<int> next{0};
  std::atomic<long> done{0};
  auto report = [&] {
    if (options.progress == nullptr) return;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    options.progress->update(done.load(), options.permutations, elapsed);
  };
  // Each permutation in flight has its series, a copy of the observed one
  // whose present values every permutation rewrites; the calling thread alone
  // draws the progress bar.
  auto work = [&](bool reports_progress) {
    // The copy also brings the shape, value type and mask, and is reused for every permutation
    // that this worker claims.
    LatticeSeries permuted = analysed;
    for (int index = next.fetch_add(1); index < options.permutations;
         index = next.fetch_add(1)) {
      // Permutations are numbered from 1 in the random streams and from 0 in the result, so slot 0
      // holds permutation 1.
      shuffle.permute(static_cast<std::uint64_t>(index) + 1, permuted, c.threads_each);
      statistics.evaluate(permuted, c.threads_each, result.values_of(index),
                          result.formed_of(index));
      done.fetch_add(1);
      if (reports_progress) report();
    }
  };
  on_threads(c.at_once, [&work](int k) { work(k == 0); });
  // Other workers may finish after the calling thread's last report, so the final count is shown
  // once all have ended.
  report();
  if (options.progress != nullptr) options.progress->finish();
  summarise_permutations(result, observed, defined.get(), options.threads);
  return result;
}

double engine_permutation_bytes(int rows, int columns, int times, int value_bytes, bool has_mask,
                                int max_lag, int max_temp_lag, int threads, int permutations) {
  const double cells = static_cast<double>(rows) * columns;
  // No design is given here, so the largest lag, kept within the lattice's rows, serves as the
  // halo for counting blocks.
  const int halo = std::min(max_lag, std::max(rows - 1, 0));
  const double series = cells * times * (value_bytes + (has_mask ? 1.0 : 0.0));
  // The same rule as the run itself uses, so the estimate follows the number of copies really in
  // flight.
  const PermutationConcurrency c = permutation_concurrency(row_blocks(rows, columns, halo).count,
                                                           threads, permutations, series);
  // An order of the cells of one time for each thread shuffling, and the
  // series null's two.
  const double orders = 4.0 * cells * (c.at_once * std::min(c.threads_each, times) + 2.0);
  // The lag orders as the run will lower them.
  const double L = std::min(max_lag, std::max(rows, columns)),
               K = std::min(max_temp_lag, std::max(times - 1, 0));
  const double values = K > 0 ? 2.0 * K * (L + 1) : 2.0 * L * times;
  // Each kept value costs 9 bytes, 8 for the double and 1 for its formed flag. K = 1 and L = 2
  // give 6 values, so 999 permutations add 53946 bytes.
  return c.at_once * series + orders + 9.0 * permutations * values;
}

void binary64_permutation_tests(const LatticeSeries& input, const Binary64Run& run,
                                const PermutationSettings& settings, ProgressBar* progress,
                                TableWriter& tables) {
  // The series the analysis analysed: transformed, then differenced.
  std::optional<LatticeSeries> prepared;
  if (run.transform != TRANSFORM_TYPE::NONE)
    prepared = transformed_series(input, run.transform, run.asymptote);
  if (run.temporal_diff || run.spatial_diff) {
    // The right side reads *prepared and returns a new series before the assignment replaces it,
    // so differencing can follow a transformation.
    prepared = differenced_series(prepared ? *prepared : input, run.design, run.temporal_diff,
                                  run.spatial_diff);
  }
  // Without any preparation this refers to the caller's input directly and no copy is made.
  const LatticeSeries& analysed = prepared ? *prepared : input;
  const int K = run.max_temp_lag, L = run.design.max_lag;

  EngineOptions options;
  options.permutations = settings.PERMUTATIONS;
  options.seed = settings.SEED;
  options.threads = run.threads;
  options.progress = progress;
  options.null = settings.NULL_MODEL.value_or(default_null(K > 0));
  const EngineStatistics statistics(analysed, run.design, K, run.time_centring, run.threads);
  const PermutationResult result = run_engine_permutations(statistics, analysed, options);

  if (K > 0) {
    // Under the series null each cell keeps its own series, so the terms at
    // spatial lag 0 do not change: they are not tested.
    const int first_tested = options.null == NullModel::SERIES ? 1 : 0;
    TableTests coefficients = table_tests(result, 1, K, 0, L, [&](int k, int l) {
      // The -1 marks a term as having no value to test, while the table keeps its full range of
      // lags.
      return l >= first_tested ? statistics.coefficient_index(k, l) : -1;
    });
    write_summaries(tables, options.permutations, options.seed, Table::SPACE_TIME_PERMUTATION, 0,
                    coefficients);
    TableTests partials = table_tests(result, 1, K, 0, L, [&](int k, int l) {
      return l >= first_tested ? statistics.partial_index(k, l) : -1;
    });
    write_summaries(tables, options.permutations, options.seed,
                    Table::SPACE_TIME_PARTIALS_PERMUTATION, 0, partials);
    return;
  }
  // The coefficient and the partial of lag 0 are 1 whatever the data: the
  // tables begin at lag 1. A time without variation has none.
  for (int t = 1; t <= analysed.times(); ++t) {
    // With L = 0 the result holds no values, so there is no lag 1 entry to read and the spread of
    // the time decides. Otherwise lag 1 speaks for the whole time, since evaluate defines all of a
    // time's coefficients together or none.
    const bool tested =
        L == 0 ? statistics.varies(t)
               : result.summaries[static_cast<std::size_t>(statistics.spatial_coefficient_index(t, 1))]
                     .defined;
    if (!tested) {
      tables.no_variation(Table::SPATIAL_PERMUTATION, t);
      continue;
    }
    TableTests coefficients = table_tests(result, 0, 0, 1, L, [&](int, int l) {
      return statistics.spatial_coefficient_index(t, l);
    });
    write_summaries(tables, options.permutations, options.seed, Table::SPATIAL_PERMUTATION, t,
                    coefficients);
    TableTests partials = table_tests(result, 0, 0, 1, L, [&](int, int l) {
      return statistics.spatial_partial_index(t, l);
    });
    write_summaries(tables, options.permutations, options.seed,
                    Table::SPATIAL_PARTIALS_PERMUTATION, t, partials);
  }
}

}  // namespace varnock
