// The permutation engine: evaluates a model on its observed lattices and on N
// permutations of them under a null, in parallel, and summarises every value.
//
// Permutation i (1 .. N) draws lattice j's shuffle or shift from the random
// stream of (seed, i, sample time of j); the series null draws its one
// permutation of the cells from the stream of (seed, i, 0), a time no lattice
// has. So a permutation is the same whichever thread draws it; the summaries
// are formed after all permutations, in permutation order. The same seed gives
// the same numbers for any number of threads.
#pragma once

#include <cstdint>
#include <vector>

#include "inference/null_model.h"
#include "inference/permutation_model.h"
#include "inference/permutation_summary.h"
#include "inference/progress_bar.h"

namespace varnock {

struct EngineOptions {
  int permutations = 999;  // N >= 1
  std::uint64_t seed = 0;
  int threads = 1;  // >= 1; more than N are not started
  ProgressBar* progress = nullptr;
  NullModel null = NullModel::CELLS;
  // The shape of every lattice, rows x columns = the model's cells(): the
  // toroidal null shifts rows and columns. 0: one row of cells().
  int rows = 0, columns = 0;
};

// The cores this process may run on (its CPU affinity, as taskset or a
// container sets it), at least 1: the default number of threads.
int available_cores();

// What the engine found: one summary per value of the model (defined false
// where the observed value cannot be formed), and every permuted value with
// whether it could be formed, for tests over several values at once.
class PermutationResult {
 public:
  PermutationResult(int permutations, int values)
      : permutations_(permutations),
        values_(values),
        permuted_(static_cast<std::size_t>(permutations) * values),
        formed_(permuted_.size()) {}

  std::vector<ValueSummary> summaries;

  int permutations() const { return permutations_; }
  // Value v of permutation i (0 .. N - 1); meaningful only where formed.
  double permuted(int i, int v) const { return permuted_[at(i, v)]; }
  bool formed(int i, int v) const { return formed_[at(i, v)] != 0; }
  // Where permutation i writes its values and their flags.
  double* values_of(int i) { return &permuted_[at(i, 0)]; }
  bool* formed_of(int i) { return reinterpret_cast<bool*>(&formed_[at(i, 0)]); }

 private:
  std::size_t at(int i, int v) const {
    return static_cast<std::size_t>(i) * values_ + static_cast<std::size_t>(v);
  }
  int permutations_;
  std::size_t values_;
  std::vector<double> permuted_;  // [permutation][value]
  std::vector<char> formed_;      // the same, 1 where formed (char: one bool each)
};

// `lattices`: lattice_count() x cells() values. A permuted value that cannot be
// formed is left out of its value's summary (n_formed counts the others).
PermutationResult run_permutations(const PermutationModel& model,
                                   const std::vector<double>& lattices,
                                   const EngineOptions& options);

// Fills result.summaries from its permuted values: value v (defined[v]) against
// observed[v], on up to `threads` threads; any number gives the same summaries.
void summarise_permutations(PermutationResult& result, const std::vector<double>& observed,
                            const bool* defined, int threads);

}  // namespace varnock
