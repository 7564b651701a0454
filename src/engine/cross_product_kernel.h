// The matrix product at the heart of the binary64 analysis: the sums of
// products of every lag field of one time with every lag field of the times
// before it, over the cells of a tile. A register-blocked kernel of its own
// (Eigen's general product repacks the long fields at every call, which costs
// more than the products at these shapes): blocks of up to 6 x 4 sums (3 x 4
// without AVX-512), each a vector of W running sums over the cells taken in
// turn (cell c into lane c mod W; W = 8 with AVX-512, else 4), cells in
// chunks that stay in the caches; at the end each sum is its lanes added in
// pairs, then pairs of pairs, plus the cells beyond the last multiple of W in
// order. Every sum's order of addition depends on n alone, never on the block
// it was formed in, so the same fields give the same bits on every call, on
// every thread and in every process of a build.
#pragma once

namespace varnock {

// out[j * ka + i] := sum over c < n of a[i * n + c] * b[j][c], for i < ka,
// j < kb: the fields as columns of n cells, b's wherever they lie. With
// `upper` (a and b the same fields) only the sums with i <= j are wanted: the
// blocks that hold none of them are not formed, and out[j * ka + i], i > j,
// is left unspecified.
void cross_product(const double* a, int ka, const double* const* b, int kb, long n, double* out,
                   bool upper = false);
// The same with b's fields one after another: b[j] = b + j * n.
void cross_product(const double* a, int ka, const double* b, int kb, long n, double* out);

}  // namespace varnock
