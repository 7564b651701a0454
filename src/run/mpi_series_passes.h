// The passes of a binary64 run over the ranks of an MPI job: each rank holds
// its band of the series (the rows of its whole blocks, the halo that the gram
// pass reaches above and below them, and the rows spatial differencing reaches
// beyond that), transforms and differences it there, and forms the aspatial
// sums of the blocks that begin in its rows and the gram sums of its blocks;
// rank 0 adds every block's sums in block order, as one process does, so that
// every total is the same bits. Rank 0 holds its own band and the totals, not
// the series.
#pragma once

#include <memory>
#include <vector>

#include "run/mpi_world.h"
#include "run/series_distribution.h"

namespace varnock {

// Rank 0's distribution: it sends the series read on rank 0 in bands, or
// takes the bands every rank has read (read_bands_by_windows). A rank's
// failure ends the run (end_failed_run).
class MpiSeriesDistribution : public SeriesDistribution {
 public:
  explicit MpiSeriesDistribution(const MpiWorld& world) : world_(world) {}
  std::unique_ptr<SeriesPasses> distribute(std::shared_ptr<const LatticeSeries> whole,
                                           const LatticeDesign& design,
                                           bool spatial_diff) const override;
  bool reads_raster_windows() const override { return true; }
  WindowsRead read_raster_windows(const RasterWindows& windows) const override;

 private:
  const MpiWorld& world_;
};

// The other ranks' side of one of rank 0's series commands (SCATTER_SERIES,
// TRANSFORM, TIME_SUMS, DIFFERENCE, BAND_SUMS, GATHER_SERIES, READ_WINDOWS);
// false for another command.
bool serve_series_command(const MpiWorld& world, const MpiCommand& command);

}  // namespace varnock
