// The permutation engine: evaluates a model on its observed lattices and on N
// permutations of them, in parallel, and summarises every value.
//
// Permutation i (1 .. N) shuffles lattice j with the random stream of (seed, i,
// sample time of j), so it is the same whichever thread draws it; the
// summaries are formed after all permutations, in permutation order. So the
// same seed gives the same numbers for any number of threads.
#pragma once

#include <cstdint>
#include <vector>

#include "inference/permutation_model.h"
#include "inference/permutation_summary.h"
#include "inference/progress_bar.h"

namespace varnock {

struct EngineOptions {
  int permutations = 999;  // N >= 1
  std::uint64_t seed = 0;
  int threads = 1;  // >= 1; more than N are not started
  ProgressBar* progress = nullptr;
};

// The cores this process may run on (its CPU affinity, as taskset or a
// container sets it), at least 1: the default number of threads.
int available_cores();

// One summary per value of the model; a value whose observed value cannot be
// formed has defined false. `lattices`: lattice_count() x cells() values. A
// permuted value that cannot be formed counts as 0.
std::vector<ValueSummary> run_permutations(const PermutationModel& model,
                                           const std::vector<double>& lattices,
                                           const EngineOptions& options);

}  // namespace varnock
