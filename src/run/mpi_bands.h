// The traffic of a distributed run: rank 0 sends each rank its band of the
// prepared series (the rows of its blocks and their halo, every time), and
// each rank's sums of its blocks come back to rank 0 by block index, so that
// rank 0 adds them in block order, as a run in one process does.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "data/lattice_series.h"
#include "run/band_layout.h"
#include "run/mpi_world.h"

namespace varnock {

// A step that failed on some rank, once every rank knows it.
struct DistributedFailure : std::runtime_error {
  explicit DistributedFailure(RankFailure f) : std::runtime_error(f.cause), failure(std::move(f)) {}
  RankFailure failure;
};

// One rank's share: the rows whose sums it forms, the rows it holds, and the
// values of those rows (window.count() rows, the series' columns and times,
// values in the series' own type, the present cells). A rank without blocks
// holds no rows and an empty series.
struct Band {
  RowRange rows;
  RowRange window;
  LatticeSeries series;
  // The band's row `row` of the lattice (0-based) in `series` (1-based).
  int series_row(int row) const { return row - window.first + 1; }
};

// Collective. Rank 0 gives the whole series and the layout's block size and
// halo; the other ranks give nullptr (their arguments are not read) and learn
// the shape from rank 0. Each rank returns the layout and its band. A rank that
// cannot hold its band (out of memory) fails the step on every rank with a
// DistributedFailure.
struct ScatteredBands {
  BandLayout layout;
  Band band;
};
ScatteredBands scatter_bands(const MpiWorld& world, const LatticeSeries* series, int block_rows,
                             int halo);

// Collective. Each rank gives the sums of its own blocks (layout.blocks_of its
// rank), `width` values per block, block after block. Rank 0 returns every
// block's sums in block order (layout.blocks() x width values); the others an
// empty vector.
std::vector<double> gather_block_sums(const MpiWorld& world, const BandLayout& layout,
                                      std::size_t width, const std::vector<double>& mine);

// Collective. Each rank gives its band (of the rows of `layout`, `times`
// times, in `whole`'s type); rank 0 fills `whole` (the lattice's shape, made
// by the caller, every cell present) with every band's own rows (no halo);
// the other ranks give nullptr.
void gather_series(const MpiWorld& world, const BandLayout& layout, const Band& band, int columns,
                   int times, bool binary64, LatticeSeries* whole);

// Collective. Each rank gives `mine`, `width` values per item of its own;
// rank 0 returns every rank's items in rank order (`items_of(r)` items from
// rank r), the others an empty vector.
std::vector<double> gather_in_rank_order(const MpiWorld& world,
                                         const std::vector<std::size_t>& items_of,
                                         std::size_t width, const std::vector<double>& mine);

// What a rank gives `agree` for an exception of its own step.
std::string cause_of(const std::exception& e);

}  // namespace varnock
