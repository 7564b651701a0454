// From sums of products to correlations and partial autocorrelations, in
// binary64. The partials come from one factorisation of the correlation
// matrix: with P its inverse, the partial correlation of variables 0 and n
// given all the others is -P(0, n) / sqrt(P(0, 0) P(n, n)), which is the
// cofactor form -C(0, n) / sqrt(C(0, 0) C(n, n)) of the classic analysis.
#pragma once

#include <vector>

namespace varnock {

// rp[i * dim + j] := gram(i, j) / sqrt(gram(i, i) * gram(j, j)), gram read from
// its upper half (i <= j). False, rp untouched, when a diagonal sum is not
// positive: a variable without variation.
bool correlations_from_sums(const std::vector<double>& gram, int dim, std::vector<double>& rp);

// partial[n], n = 0 .. dim - 1: the partial correlation of variable 0 and
// variable n given the others; partial[0] is 1 when the minor without row and
// column 0 is positive, -1 otherwise (as the cofactor form gives it). defined[n]
// false where a value cannot be formed (a singular matrix).
void partials_from_correlations(const std::vector<double>& rp, int dim, std::vector<double>& partial,
                                std::vector<bool>& defined);

}  // namespace varnock
