// The matrix product at the heart of the binary64 analysis: the sums of
// products of every lag field of one time with every lag field of the times
// before it, over the cells of a block. A register-blocked kernel of its own
// (Eigen's general product repacks the long fields at every call, which costs
// more than the products at these shapes): blocks of 3 x 4 sums, each a vector
// of 4 running sums over the cells taken in turn (cell c into lane c mod 4),
// cells in chunks that stay in the cache; at the end each sum is
// (lane 0 + lane 1) + (lane 2 + lane 3) plus the cells beyond the last multiple
// of 4 in order. A fixed order of addition for given sizes, so the same block
// gives the same bits on every call and on every thread.
#pragma once

namespace varnock {

// out[j * ka + i] := sum over c < n of a[i * n + c] * b[j * n + c], for
// i < ka, j < kb: the fields as columns of n cells.
void cross_product(const double* a, int ka, const double* b, int kb, long n, double* out);

}  // namespace varnock
