// The matrix product at the heart of the binary64 analysis: the sums of
// products of every lag field of one time with every lag field of the times
// before it, over the cells of a block. Eigen's matrix product (its blocked,
// vectorised kernel); for given sizes its order of addition is fixed, so the
// same block gives the same bits on every call.
#pragma once

namespace varnock {

// out[j * ka + i] := sum over c < n of a[i * n + c] * b[j * n + c], for
// i < ka, j < kb: the fields as columns of n cells.
void cross_product(const double* a, int ka, const double* b, int kb, long n, double* out);

}  // namespace varnock
