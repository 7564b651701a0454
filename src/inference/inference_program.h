// The state of the inference layer: the settings of the permutation tests.
#pragma once

#include <cstdint>
#include <optional>

#include "inference/null_model.h"
#include "inference/random_stream.h"

namespace varnock {

struct PermutationSettings {
  int PERMUTATIONS = 0;  // 0: no permutation tests; otherwise 1 .. 99999
  std::uint64_t SEED = DEFAULT_SEED;
  int THREADS = 0;  // 0: one per core this process may use
  std::optional<NullModel> NULL_MODEL;  // none: the default of the run's analysis
};

}  // namespace varnock
