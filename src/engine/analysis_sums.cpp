/*
 * Splits the lattice into row blocks, forms each block's sums on one of the threads and adds them
 * in block order, so that rounding does not depend on the thread count. The per-time sums are
 * needed first, because the centres are derived from them and the sums of products are taken about
 * those centres. Either kind of product sums can be handed whole to a GramPass, which then
 * receives the same blocks.
 */
#include "engine/analysis_sums.h"

#include "engine/lag_fields64.h"
#include "engine/ordered_blocks.h"
#include "engine/row_blocks.h"

namespace varnock {

TimeSums time_sums(const LatticeSeries& s, int threads) {
  // The halo is 0 because these sums read a cell's own value only, while the lag fields below also
  // reach into neighbouring rows.
  const RowBlocks blocks = row_blocks(s.rows(), s.columns(), 0);
  TimeSums total;
  struct NoWork {};
  for_blocks_in_order<TimeSums, NoWork>(
      blocks.count, threads,
      [&](int b, TimeSums& r, NoWork&) { r = time_sums_of_rows(s, blocks.first(b), blocks.end(b)); },
      [&](const TimeSums& r) { add_time_sums(total, r); });
  return total;
}

std::vector<double> centres_of(const TimeSums& sums, bool time_centring) {
  const std::size_t T = sums.sum.size();
  double all = 0.0, count = 0.0;
  for (std::size_t t = 0; t < T; ++t) {
    all += sums.sum[t];
    count += sums.present[t];
  }
  // The grand mean weights each time by its present cells: sums of 8 and 6 over 4 and 1 cells give
  // 14 / 5 = 2.8 for both times, where time centring gives 2 and 6.
  std::vector<double> centres(T, count > 0.0 ? all / count : 0.0);
  if (time_centring) {
    for (std::size_t t = 0; t < T; ++t)
      centres[t] = sums.present[t] > 0.0 ? sums.sum[t] / sums.present[t] : 0.0;
  }
  return centres;
}

GramSums space_time_gram(const LatticeSeries& s, const LatticeDesign& design, int K,
                         const std::vector<double>& centres, int threads, const GramPass* pass) {
  const LagFields64 fields(design);
  const RowBlocks blocks = row_blocks(s.rows(), s.columns(), fields.halo());
  if (pass != nullptr) return pass->space_time(s, design, K, centres, blocks, threads);
  GramSums total;
  for_blocks_in_order<GramSums, GramWork>(
      blocks.count, threads,
      [&](int b, GramSums& r, GramWork& work) {
        r = space_time_sums_of_rows(fields, s, K, centres, blocks.first(b), blocks.end(b), work);
      },
      [&](const GramSums& r) { add_gram_sums(total, r); });
  return total;
}

SpatialSums spatial_gram(const LatticeSeries& s, const LatticeDesign& design,
                         const std::vector<double>& means, int threads, const GramPass* pass) {
  const LagFields64 fields(design);
  const RowBlocks blocks = row_blocks(s.rows(), s.columns(), fields.halo());
  if (pass != nullptr) return pass->spatial(s, design, means, blocks, threads);
  SpatialSums total;
  for_blocks_in_order<SpatialSums, GramWork>(
      blocks.count, threads,
      [&](int b, SpatialSums& r, GramWork& work) {
        r = spatial_sums_of_rows(fields, s, means, blocks.first(b), blocks.end(b), work);
      },
      [&](const SpatialSums& r) { add_spatial_sums(total, r); });
  return total;
}

}  // namespace varnock
