// The gram pass of a binary64 run spread over the ranks of an MPI job. Rank 0
// runs the analysis and, at the pass, tells the other ranks (the BLOCK_SUMS
// command), sends them the pass's parameters and each its band of the
// analysed series (its blocks' rows and their halo); every rank forms the sums
// of its own blocks on its threads, and rank 0 adds every block's sums in
// block order, as the pass on one process's threads adds them. So the totals,
// and every number computed from them, are the same bits for any number of
// ranks and threads.
#pragma once

#include "engine/gram_pass.h"
#include "run/mpi_bands.h"
#include "run/mpi_world.h"

namespace varnock {

// Rank 0's side. A rank that fails (out of memory for its band, ...) makes
// every rank learn it: DistributedFailure on every rank.
class MpiGramPass : public GramPass {
 public:
  explicit MpiGramPass(const MpiWorld& world) : world_(world) {}
  GramSums space_time(const LatticeSeries& analysed, const LatticeDesign& design, int K,
                      const std::vector<double>& centres, const RowBlocks& blocks,
                      int threads) const override;
  SpatialSums spatial(const LatticeSeries& analysed, const LatticeDesign& design,
                      const std::vector<double>& means, const RowBlocks& blocks,
                      int threads) const override;

 private:
  const MpiWorld& world_;
};

// The other ranks' side of one pass, once they have the BLOCK_SUMS command.
void serve_gram_pass(const MpiWorld& world);

// The gram pass over the bands the ranks hold already (each its band of the
// blocks of `layout`, the analysed series of `times` times), collective:
// rank 0 gives the pass and returns the totals, added in block order; the
// other ranks serve it (once they have the BAND_SUMS command). A rank's
// failure is a DistributedFailure on every rank.
GramSums band_space_time(const MpiWorld& world, const BandLayout& layout, const Band& band,
                         int times, const LatticeDesign& design, int K,
                         const std::vector<double>& centres, const RowBlocks& blocks,
                         int threads);
SpatialSums band_spatial(const MpiWorld& world, const BandLayout& layout, const Band& band,
                         int times, const LatticeDesign& design, const std::vector<double>& means,
                         const RowBlocks& blocks, int threads);
void serve_band_gram_pass(const MpiWorld& world, const BandLayout& layout, const Band& band);

}  // namespace varnock
