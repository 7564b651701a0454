/*
 * Forms the gram sums of a binary64 run on every rank and adds them up on rank 0. A pass takes the
 * same path on all ranks: share_pass broadcasts the parameters, each rank sums its own blocks, the
 * ranks agree on failures, and the blocks' sums are gathered on rank 0. The bands are either
 * scattered for the pass (run_pass) or already held by the ranks (the band functions). Every rank
 * must make the same collective calls in the same order, so an exception in the summing is kept as
 * text until the agreement instead of leaving at once.
 */
#include "run/mpi_gram_pass.h"

#include <cstdint>
#include <string>

#include "engine/lag_fields64.h"
#include "engine/ordered_blocks.h"
#include "run/mpi_bands.h"
#include "run/mpi_batch_run.h"

namespace varnock {
namespace {

// What every rank needs of a pass besides its band.
struct PassHeader {
  // Eleven 64-bit words without gaps, broadcast as one array by share_pass and filled in this
  // order by rank_zero_pass. A field that is added or moved must be changed there too, with the
  // count.
  std::int64_t spatial, K, threads, rows, columns, mask, max_lag, barrier, block_rows, times,
      weight_deviations;
};

// On rank 0 it is filled by rank_zero_pass and its caller; elsewhere it starts empty and
// share_pass fills it.
struct Pass {
  PassHeader h{};
  LatticeDesign design;
  // Per time: the centres of the space-time fields, or the means of the
  // purely spatial analysis.
  std::vector<double> centres;
};

// Rank 0 sends the pass; the others receive it. Collective.
void share_pass(const MpiWorld& world, Pass& pass) {
  // The header goes first because its max_lag, columns and times give the length of the second
  // message, which the receivers must size beforehand.
  check_mpi(MPI_Bcast(&pass.h, 11, MPI_INT64_T, 0, world.comm()), "sending a pass");
  const auto L = static_cast<std::size_t>(pass.h.max_lag);
  const auto C = static_cast<std::size_t>(pass.h.columns);
  const auto T = static_cast<std::size_t>(pass.h.times);
  // Lag weights 0 to L, bar strengths 0 to C, then one centre per time. With L = 2, C = 3 and T =
  // 4 that is 3 + 4 + 4 = 11 values, the bars at 3 to 6 and the centres at 7 to 10. Rank 0's
  // weights and centres must have at least that many entries.
  std::vector<double> reals((L + 1) + (C + 1) + T);
  if (world.rank() == 0) {
    const LatticeDesign& d = pass.design;
    std::size_t i = 0;
    for (std::size_t l = 0; l <= L; ++l)
      reals[i++] = d.weight[l];
    // The design may hold fewer than C + 1 bar strengths: a lacking one is sent as 1.0, so the
    // receivers hold the full C + 1.
    for (std::size_t k = 0; k <= C; ++k)
      reals[i++] = k < d.bar_strength.size() ? d.bar_strength[k] : 1.0;
    for (std::size_t t = 0; t < T; ++t)
      reals[i++] = pass.centres[t];
  }
  check_mpi(MPI_Bcast(reals.data(), static_cast<int>(reals.size()), MPI_DOUBLE, 0, world.comm()),
            "sending a pass");
  // Rank 0 keeps its own design; the receivers unpack in the order of the packing above.
  if (world.rank() == 0) return;
  LatticeDesign& d = pass.design;
  d.rows = static_cast<int>(pass.h.rows);
  d.columns = static_cast<int>(pass.h.columns);
  d.mask = static_cast<MASK_TYPE>(pass.h.mask);
  d.max_lag = static_cast<int>(pass.h.max_lag);
  d.barrier = pass.h.barrier != 0;
  d.weight_deviations = pass.h.weight_deviations != 0;
  std::size_t i = 0;
  d.weight.assign(reals.begin() + i, reals.begin() + i + L + 1);
  i += L + 1;
  d.bar_strength.assign(reals.begin() + i, reals.begin() + i + C + 1);
  i += C + 1;
  pass.centres.assign(reals.begin() + i, reals.end());
}

// Every rank's part of a pass over the bands it holds (`band`, of the blocks
// of `layout`): the sums of each of its blocks (in block order, `width` values
// a block), every rank's failure agreed, and on rank 0 every block's sums in
// block order.
std::vector<double> sums_of_bands(const MpiWorld& world, const Pass& pass, const BandLayout& layout,
                                  const Band& band) {
  const RowRange mine = layout.blocks_of(world.rank());
  const int lags = static_cast<int>(pass.h.max_lag) + 1;
  // With K = 2 and max_lag = 3 there are 4 lags, so a space-time block is a square of side 2 x 4 +
  // 1 = 9, or 81 values. A spatial block has one square of lags per time: 10 times give 10 x 4 x 4
  // = 160.
  const std::size_t width =
      pass.h.spatial ? static_cast<std::size_t>(pass.h.times) * lags * lags
                     : static_cast<std::size_t>(pass.h.K * lags + 1) * (pass.h.K * lags + 1);

  std::vector<double> sums;
  std::string cause;
  try {
    // A rank without blocks forms nothing, but it still goes on to the agreement and the gather,
    // which need every rank.
    if (!mine.empty()) {
      // The band is a lattice of its own window's rows: each block's centre
      // rows, and the rows around them that its neighbours reach, are where
      // they are in the whole lattice relative to one another, so each block's
      // sums are formed by the same arithmetic.
      LatticeDesign band_design = pass.design;
      band_design.rows = band.window.count();
      const LagFields64 fields(band_design);
      sums.reserve(static_cast<std::size_t>(mine.count()) * width);
      const int threads = static_cast<int>(pass.h.threads);
      // The results are handed over in block order, whichever thread finishes first, so appending
      // puts each block's sums at their place.
      auto append = [&](const std::vector<double>& gram) {
        sums.insert(sums.end(), gram.begin(), gram.end());
      };
      if (pass.h.spatial) {
        for_blocks_in_order<SpatialSums, GramWork>(
            mine.count(), threads,
            [&](int i, SpatialSums& r, GramWork& work) {
              // Block i of this rank is block mine.first + i of the lattice. Its rows are then
              // counted from the window's first row: rows 40 to 49 in a window that begins at 36
              // are rows 4 to 13 of the band.
              const RowRange rows = layout.block(mine.first + i);
              r = spatial_sums_of_rows(fields, band.series, pass.centres,
                                       rows.first - band.window.first, rows.end - band.window.first,
                                       work);
            },
            [&](const SpatialSums& r) { append(r.gram); });
      } else {
        const int K = static_cast<int>(pass.h.K);
        for_blocks_in_order<GramSums, GramWork>(
            mine.count(), threads,
            [&](int i, GramSums& r, GramWork& work) {
              const RowRange rows = layout.block(mine.first + i);
              r = space_time_sums_of_rows(fields, band.series, K, pass.centres,
                                          rows.first - band.window.first,
                                          rows.end - band.window.first, work);
            },
            [&](const GramSums& r) { append(r.gram); });
      }
    }
  } catch (const std::exception& e) {
    cause = "in forming the sums of rows " + std::to_string(band.rows.first + 1) + " to " +
            std::to_string(band.rows.end) + ": " + cause_of(e);
  }
  // An empty cause says that this rank did its part. Only after the agreement is it certain that
  // every rank has its sums to give to the gather.
  const RankFailure failure = world.agree(cause);
  if (failure.failed()) throw DistributedFailure(failure);
  return gather_block_sums(world, layout, width, sums);
}

// A pass whose bands are sent by rank 0 first (`analysed` on rank 0, null on
// the others).
std::vector<double> run_pass(const MpiWorld& world, Pass& pass, const LatticeSeries* analysed) {
  share_pass(world, pass);
  const int halo = LagFields64(pass.design).halo();
  const ScatteredBands s =
      scatter_bands(world, analysed, static_cast<int>(pass.h.block_rows), halo);
  return sums_of_bands(world, pass, s.layout, s.band);
}

// K is 0 for a spatial pass, whose width does not depend on it. The caller must set the centres
// before share_pass reads them.
Pass rank_zero_pass(int times, const LatticeDesign& design, bool spatial, int K,
                    const RowBlocks& blocks, int threads) {
  Pass pass;
  pass.h = {spatial ? 1 : 0,   K,
            threads,           design.rows,
            design.columns,    design.mask,
            design.max_lag,    design.barrier ? 1 : 0,
            blocks.block_rows, times,
            design.weight_deviations ? 1 : 0};
  pass.design = design;
  return pass;
}

// Rank 0: the pass with the other ranks; a failure of any rank, or of MPI,
// ends the run (end_failed_run).
std::vector<double> lead_pass(const MpiWorld& world, Pass& pass, const LatticeSeries& analysed) {
  // The other ranks wait for a command, so it must go out before the first broadcast of the pass.
  // Both handlers end the program, so no path lacks a result; an MPI failure is reported as rank
  // 0's own.
  try {
    MpiCommand command;
    command.kind = MpiCommand::BLOCK_SUMS;
    world.send_command(command);
    return run_pass(world, pass, &analysed);
  } catch (const DistributedFailure& e) {
    end_failed_run(e.failure);
  } catch (const MpiFailure& e) {
    end_failed_run({0, e.what()});
  }
}


// For rank 0 only, where `all` holds every block. Its length over the number of blocks (at least
// one) is the width: 243 values in 3 blocks are 81 each, block 1 at 81 to 161. Rounding depends on
// the order of floating-point additions, so the blocks are added singly from the first, not summed
// per rank beforehand.
GramSums space_time_totals(const std::vector<double>& all, const LatticeDesign& design, int K,
                           int blocks) {
  const std::size_t width = all.size() / static_cast<std::size_t>(blocks);
  GramSums total, block;
  block.dim = K * (design.max_lag + 1) + 1;
  for (int b = 0; b < blocks; ++b) {
    block.gram.assign(all.begin() + b * width, all.begin() + (b + 1) * width);
    add_gram_sums(total, block);
  }
  return total;
}

// As space_time_totals, but a block is one square of lags per time. The number of times is not
// needed, since the width comes from the length.
SpatialSums spatial_totals(const std::vector<double>& all, const LatticeDesign& design,
                           int blocks) {
  const std::size_t width = all.size() / static_cast<std::size_t>(blocks);
  SpatialSums total, block;
  block.lags = design.max_lag + 1;
  for (int b = 0; b < blocks; ++b) {
    block.gram.assign(all.begin() + b * width, all.begin() + (b + 1) * width);
    add_spatial_sums(total, block);
  }
  return total;
}

}  // namespace

GramSums MpiGramPass::space_time(const LatticeSeries& analysed, const LatticeDesign& design, int K,
                                 const std::vector<double>& centres, const RowBlocks& blocks,
                                 int threads) const {
  Pass pass = rank_zero_pass(analysed.times(), design, false, K, blocks, threads);
  pass.centres = centres;
  return space_time_totals(lead_pass(world_, pass, analysed), design, K, blocks.count);
}

SpatialSums MpiGramPass::spatial(const LatticeSeries& analysed, const LatticeDesign& design,
                                 const std::vector<double>& means, const RowBlocks& blocks,
                                 int threads) const {
  Pass pass = rank_zero_pass(analysed.times(), design, true, 0, blocks, threads);
  pass.centres = means;
  return spatial_totals(lead_pass(world_, pass, analysed), design, blocks.count);
}

// The caller has already sent the BAND_SUMS command. `blocks` must describe the same cut as
// `layout`, for its count splits the gathered sums; its block_rows travels in the header but is
// not read on this path.
GramSums band_space_time(const MpiWorld& world, const BandLayout& layout, const Band& band,
                         int times, const LatticeDesign& design, int K,
                         const std::vector<double>& centres, const RowBlocks& blocks,
                         int threads) {
  Pass pass = rank_zero_pass(times, design, false, K, blocks, threads);
  pass.centres = centres;
  share_pass(world, pass);
  return space_time_totals(sums_of_bands(world, pass, layout, band), design, K, blocks.count);
}

SpatialSums band_spatial(const MpiWorld& world, const BandLayout& layout, const Band& band,
                         int times, const LatticeDesign& design, const std::vector<double>& means,
                         const RowBlocks& blocks, int threads) {
  Pass pass = rank_zero_pass(times, design, true, 0, blocks, threads);
  pass.centres = means;
  share_pass(world, pass);
  return spatial_totals(sums_of_bands(world, pass, layout, band), design, blocks.count);
}

// The totals are rank 0's: the vector that comes back here is empty and is dropped.
void serve_band_gram_pass(const MpiWorld& world, const BandLayout& layout, const Band& band) {
  Pass pass;
  share_pass(world, pass);
  sums_of_bands(world, pass, layout, band);
}

// The empty pass is filled by share_pass, and the band comes from scatter_bands. A
// DistributedFailure leaves through here to the command loop.
void serve_gram_pass(const MpiWorld& world) {
  Pass pass;
  run_pass(world, pass, nullptr);
}

}  // namespace varnock
