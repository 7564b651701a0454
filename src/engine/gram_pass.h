// The pass of a binary64 run that forms the sums of products of the lag
// fields, block by block: by default on this process's threads. A distributed
// run puts its own in its place, which forms each rank's blocks there and adds
// every block's sums in block order, so that the totals are the same bits.
#pragma once

#include <vector>

#include "data/lattice_series.h"
#include "engine/block_sums.h"
#include "engine/lattice_design.h"
#include "engine/row_blocks.h"

namespace varnock {

class GramPass {
 public:
  virtual ~GramPass() = default;
  // The totals of space_time_sums_of_rows over `blocks` of `analysed`, added
  // in block order.
  virtual GramSums space_time(const LatticeSeries& analysed, const LatticeDesign& design, int K,
                              const std::vector<double>& centres, const RowBlocks& blocks,
                              int threads) const = 0;
  // The totals of spatial_sums_of_rows, likewise.
  virtual SpatialSums spatial(const LatticeSeries& analysed, const LatticeDesign& design,
                              const std::vector<double>& means, const RowBlocks& blocks,
                              int threads) const = 0;
};

}  // namespace varnock
