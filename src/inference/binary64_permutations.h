// The permutation tests of a binary64 run (a lattice of any size, missing
// cells): every permuted series (series_shuffle.h) is analysed by the engine
// as the observed one was (the same fixed row blocks, centres and weights),
// and its coefficients and partials go to the summaries, the multiple tests
// and the tables of the classic runs' permutation tests.
//
// Threads: a large lattice is analysed one permutation at a time, its row
// blocks (and the times of its shuffle) on every thread; a lattice of fewer
// row blocks than threads runs several permutations at once, each with its
// own permuted series. A permutation's values depend on (seed, i) alone and
// the engine's sums on the blocks alone, so any number of threads gives the
// same bits.
#pragma once

#include <cstdint>
#include <vector>

#include "base/table_writer.h"
#include "data/lattice_series.h"
#include "engine/binary64_analysis.h"
#include "engine/lattice_design.h"
#include "inference/inference_program.h"
#include "inference/permutation_engine.h"
#include "spacetime/matrix.h"

namespace varnock {

// The values tested for an analysed series: the coefficients and partials of
// the space-time lag variables (K >= 1), or of lags 1 .. L of every time (K
// 0). Values that cannot be formed are not defined.
class EngineStatistics {
 public:
  // The centres (space-time) or the time means (purely spatial) are those of
  // `analysed`; every null keeps each time's values, so they serve every
  // permutation.
  EngineStatistics(const LatticeSeries& analysed, const LatticeDesign& design, int K,
                   bool time_centring, int threads);

  int value_count() const { return count_; }
  int times() const { return times_; }
  // Whether time t's analysed values are not all the same.
  bool varies(int t) const { return varies_[static_cast<std::size_t>(t) - 1]; }
  // Space-time: the coefficient and the partial of (k, l), k = 1 .. K.
  int coefficient_index(int k, int l) const { return matrix_index(k, l, L_) - 1; }
  int partial_index(int k, int l) const { return dim_ - 1 + matrix_index(k, l, L_) - 1; }
  // Purely spatial: those of lag l = 1 .. L of time t = 1 .. times().
  int spatial_coefficient_index(int t, int l) const { return (t - 1) * 2 * L_ + l - 1; }
  int spatial_partial_index(int t, int l) const { return (t - 1) * 2 * L_ + L_ + l - 1; }

  // values[v], defined[v] of `series` (the analysed series or a permutation
  // of it), its sums on `threads`.
  void evaluate(const LatticeSeries& series, int threads, double* values, bool* defined) const;

  // The row blocks of the lattice, which bound the threads of one evaluation.
  int blocks() const { return blocks_; }

 private:
  LatticeDesign design_;
  int K_, L_, dim_, times_, count_, blocks_;
  std::vector<double> centres_;
  std::vector<bool> varies_;  // purely spatial: the time's values are not all the same
};

// Permutations in flight at once and threads for each: all threads on one
// permutation while the lattice has a row block for each, else several, as
// long as their permuted series (`series_bytes` each) take at most 1 GiB
// together (a lattice of few rows and many times runs one at a time).
struct PermutationConcurrency {
  int at_once = 1;
  int threads_each = 1;
};
PermutationConcurrency permutation_concurrency(int blocks, int threads, int permutations,
                                               double series_bytes);

// The permutations of `analysed` under options.null (options.rows and
// .columns are not read) and every value's summary. Throws
// std::invalid_argument for the toroidal null with missing cells.
PermutationResult run_engine_permutations(const EngineStatistics& statistics,
                                          const LatticeSeries& analysed,
                                          const EngineOptions& options);

// What the permutation tests add to a binary64 run's memory: the permuted
// series in flight (values and mask), the shuffles' orders of the cells and
// the permuted values kept for the summaries.
double engine_permutation_bytes(int rows, int columns, int times, int value_bytes, bool has_mask,
                                int max_lag, int max_temp_lag, int threads, int permutations);

// The permutation tables of a binary64 run after its analysis (the run's
// `input`, prepared as the analysis prepares it), through `tables`.
void binary64_permutation_tests(const LatticeSeries& input, const Binary64Run& run,
                                const PermutationSettings& settings, ProgressBar* progress,
                                TableWriter& tables);

}  // namespace varnock
