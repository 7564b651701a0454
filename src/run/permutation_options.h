// The options of the permutation tests, as both front ends take them: the
// number of permutations and the seed (parameters of a run: on the command
// line or in a parameter file) and the number of threads (the command line
// only: it changes no number).
#pragma once

#include "inference/inference_program.h"
#include "run/batch_parameters.h"

namespace varnock {

inline constexpr long PERMUTATIONS_MAX = 99999;
// Every consumer of the table writer, the CSV file and a parameter file hold
// such a seed exactly (a binary64, a TOML integer).
inline constexpr long SEED_MAX = 9007199254740991L;  // 2^53 - 1
inline constexpr long THREADS_MAX = 1024;

// Throws BatchInputError for a value refused: the permutations not 1 to
// 99999, the seed not 0 to 2^53 - 1, the threads not 1 to 1024, a null not
// one of the three, a seed, a number of threads or a null without
// permutations. Not given: no permutation tests.
// The null: cells, series or toroidal; not given: the default of the run's
// analysis.
PermutationSettings permutation_settings(const GivenValue& permutations, const GivenValue& seed,
                                         const GivenValue& threads, const GivenValue& null = {});

}  // namespace varnock
