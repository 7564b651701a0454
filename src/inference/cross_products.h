// Sums of products of the lag fields of two lattices, the inner loop of the
// permutation tests.
#pragma once

namespace varnock {

// out[l1 * lags + l2] := sum over i < cells of a[l1 * cells + i] * b[l2 * cells + i].
// With `symmetric` (a and b the same fields) the lower half is mirrored from
// the upper. Every sum is formed in one fixed order.
void cross_products(const double* a, const double* b, int lags, int cells, bool symmetric,
                    double* out);

}  // namespace varnock
