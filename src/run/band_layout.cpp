#include "run/band_layout.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "neighbours/proximity_patterns.h"

namespace varnock {

BandLayout::BandLayout(int rows, int block_rows, int halo, int ranks)
    : rows_(rows), block_rows_(block_rows), halo_(halo), ranks_(ranks) {
  assert(rows >= 1 && block_rows >= 1 && halo >= 0 && ranks >= 1);
  blocks_ = (rows + block_rows - 1) / block_rows;
}

RowRange BandLayout::block(int b) const {
  assert(b >= 0 && b < blocks_);
  return {b * block_rows_, std::min(rows_, (b + 1) * block_rows_)};
}

RowRange BandLayout::blocks_of(int rank) const {
  assert(rank >= 0 && rank < ranks_);
  const int share = blocks_ / ranks_;
  const int more = blocks_ % ranks_;  // the first `more` ranks take one block more
  const int first = rank * share + std::min(rank, more);
  return {first, first + share + (rank < more ? 1 : 0)};
}

RowRange BandLayout::rows_of(int rank) const {
  const RowRange b = blocks_of(rank);
  if (b.empty()) return {rows_, rows_};
  return {block(b.first).first, block(b.end - 1).end};
}

RowRange BandLayout::window_of(int rank) const {
  const RowRange r = rows_of(rank);
  if (r.empty()) return r;
  return {std::max(0, r.first - halo_), std::min(rows_, r.end + halo_)};
}

int BandLayout::rank_of_block(int b) const {
  assert(b >= 0 && b < blocks_);
  for (int rank = 0; rank < ranks_; ++rank) {
    if (b < blocks_of(rank).end) return rank;
  }
  return ranks_ - 1;
}

int row_reach(MASK_TYPE mask, int max_lag) {
  const ProximityPattern& pattern = pattern_of(mask);
  int reach = 0;
  for (int lag = 1; lag <= max_lag; ++lag) {
    for_each_candidate(pattern, lag, 0, 0,
                       [&](int row, int) { reach = std::max(reach, std::abs(row)); });
  }
  return reach;
}

}  // namespace varnock
