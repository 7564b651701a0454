// The passes of a binary64 run over its series, in the order the analysis
// makes them: the transformation of every present value, the aspatial sums,
// the differencing, and the sums of products of the lag fields. By default
// (local_series_passes) they run on this process's threads over the whole
// series; a distributed run puts in their place passes over each process's
// band of rows, which form the same sums of the same fixed blocks of rows and
// add them in block order, so that every total is the same bits.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "data/lattice_series.h"
#include "data/transformations.h"
#include "engine/block_sums.h"
#include "engine/gram_pass.h"
#include "engine/lattice_design.h"
#include "engine/row_blocks.h"

namespace varnock {

class SeriesPasses {
 public:
  virtual ~SeriesPasses() = default;
  // The shape of the series as it stands (times lowered by temporal
  // differencing).
  virtual int rows() const = 0;
  virtual int columns() const = 0;
  virtual int times() const = 0;
  // Replaces the series by its transformed values (transformed_series).
  virtual void transform(TRANSFORM_TYPE transform, double asymptote) = 0;
  // The sums of every time over aspatial_blocks(), added in block order
  // (time_sums of analysis_sums.h).
  virtual TimeSums time_sums(int threads) = 0;
  // Replaces the series by its differences (differenced_series).
  virtual void difference(const LatticeDesign& design, bool temporal, bool spatial) = 0;
  // The totals of the gram pass (space_time_gram, spatial_gram of
  // analysis_sums.h), over the blocks of row_blocks(rows, columns,
  // gram_halo(design)).
  virtual GramSums space_time(const LatticeDesign& design, int K,
                              const std::vector<double>& centres, int threads) = 0;
  virtual SpatialSums spatial(const LatticeDesign& design, const std::vector<double>& means,
                              int threads) = 0;
  // Calls `use` with the whole series as it stands (a distributed run first
  // gathers it, and lets it go again after).
  virtual void with_whole_series(const std::function<void(const LatticeSeries&)>& use) = 0;
};

// The blocks of the aspatial sums: the lattice's shape alone decides them.
inline RowBlocks aspatial_blocks(int rows, int columns) {
  return row_blocks(rows, columns, 0);
}

// The rows that the gram pass's blocks reach above and below them, and that
// spatial differencing reaches (its lag-1 neighbours): the halos a band of
// rows needs for each.
int gram_halo(const LatticeDesign& design);
int differencing_halo(const LatticeDesign& design);

// The passes over the whole of `input` on this process's threads; the gram
// pass by `gram_pass` when given. `input` must outlive the passes.
std::unique_ptr<SeriesPasses> local_series_passes(const LatticeSeries& input,
                                                  const GramPass* gram_pass = nullptr);

}  // namespace varnock
