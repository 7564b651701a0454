// Tests over the many lags of one table: the p-values adjusted for their
// number, and one global test of all the lags at once.
#pragma once

#include <vector>

#include "inference/permutation_engine.h"

namespace varnock {

// Holm's step-down adjustment of m p-values (family-wise error): the i-th
// smallest becomes max over j <= i of min(1, (m - j + 1) p_(j)). Same order as
// given; each adjusted value >= its raw one, and the order of the raw values
// is kept.
std::vector<double> holm_adjusted(const std::vector<double>& p);

// Benjamini and Hochberg's step-up adjustment (false discovery rate): the i-th
// smallest becomes min over j >= i of min(1, m p_(j) / j).
std::vector<double> fdr_adjusted(const std::vector<double>& p);

// The global test of the values `tested` of a permutation result (each with a
// summary whose sd is positive; others are passed over): the statistic is the
// largest |r - m*| / sd* over the values, and its p-value counts the
// permutations whose own largest |r*_v - m*_v| / sd*_v (over the values each
// could form) is at least as large, (1 + #) / (N'' + 1), N'' the permutations
// that formed any of them. False when no value can be tested.
bool global_p_value(const PermutationResult& result, const std::vector<int>& tested, double& p);

}  // namespace varnock
