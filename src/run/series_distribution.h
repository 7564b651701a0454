// Where a binary64 run's series is prepared and its sums formed: by default
// in this process over the whole series; varnock-mpi's distribution puts each
// band of rows on a rank of its job and forms the same sums there.
#pragma once

#include <memory>

#include "data/lattice_series.h"
#include "engine/lattice_design.h"
#include "engine/series_passes.h"

namespace varnock {

class SeriesDistribution {
 public:
  virtual ~SeriesDistribution() = default;
  // The passes of a run of `design` (spatial differencing or not) over bands
  // of the series. `whole` is the series as read, on this process, when it was
  // read here; it is sent out in bands and let go (the caller keeps no other
  // reference). Null when every rank has read its own band already.
  virtual std::unique_ptr<SeriesPasses> distribute(std::shared_ptr<const LatticeSeries> whole,
                                                   const LatticeDesign& design,
                                                   bool spatial_diff) const = 0;
};

}  // namespace varnock
