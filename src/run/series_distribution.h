// Where a binary64 run's series is prepared and its sums formed: by default
// in this process over the whole series; varnock-mpi's distribution puts each
// band of rows on a rank of its job and forms the same sums there.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/lattice_series.h"
#include "data/raster_file.h"
#include "data/transformations.h"
#include "engine/lattice_design.h"
#include "engine/series_passes.h"

namespace varnock {

// Rasters for every rank to read in windows: the files and bands, the
// lattice, the blocks of rows and the halo the bands are laid out on, and the
// transformation whose domain every value must lie in.
struct RasterWindows {
  std::vector<std::string> files;
  RasterOptions options;
  int rows = 0, columns = 0, times = 0;
  int block_rows = 1, halo = 0;
  TRANSFORM_TYPE transform = TRANSFORM_TYPE::NONE;
  long double asymptote = 0;
};

// A value outside the transformation's domain, as every rank agrees on it:
// the first in the lattice's index order (time, row, column), its value, and
// the largest present value when every present value lies within the domain
// of that value taken as the asymptote.
struct DomainFault {
  std::size_t index = 0;
  double value = 0;
  bool larger_asymptote_serves = false;
  double largest = 0;
};

// What the ranks found in their windows: the lattice's missing cells, the
// first value outside the transformation's domain, and the present values'
// count, smallest and largest (each the first of its value in index order).
struct WindowsRead {
  std::size_t missing = 0;
  std::optional<DomainFault> fault;
  std::size_t present = 0;
  double low = 0, high = 0;
  std::size_t low_index = 0, high_index = 0;
};

class SeriesDistribution {
 public:
  virtual ~SeriesDistribution() = default;
  // Whether rasters beyond the classic lattice are read by every rank, each
  // its own band of rows, rather than on this process.
  virtual bool reads_raster_windows() const { return false; }
  // Every rank reads its band of `windows` (its blocks' rows and the halo)
  // and looks at its own rows' values. A rank that cannot read its window
  // ends the run (one line naming the rank, status 1).
  virtual WindowsRead read_raster_windows(const RasterWindows& windows) const {
    (void)windows;
    return {};
  }
  // The passes of a run of `design` (spatial differencing or not) over bands
  // of the series. `whole` is the series as read, on this process, when it was
  // read here; it is sent out in bands and let go (the caller keeps no other
  // reference). Null when every rank has read its own band already.
  virtual std::unique_ptr<SeriesPasses> distribute(std::shared_ptr<const LatticeSeries> whole,
                                                   const LatticeDesign& design,
                                                   bool spatial_diff) const = 0;
};

}  // namespace varnock
