// The permuted series of the binary64 permutation tests: permutation i of a
// lattice series under a null, written into a series of the same shape, type
// and mask of present cells, which the permutations overwrite in turn (one
// such series per permutation in flight, never one per thread).
//
//   cells     each time's present values shuffled among that time's present
//             cells, from the stream (seed, i, t);
//   series    one shuffle, from the stream (seed, i, 0), of the cells present
//             at every time, applied to every time: each such cell's whole
//             series moves to another such cell. A cell missing at some time
//             keeps its place and its values (a series with a gap has no
//             counterpart of the same gaps to trade places with, and moving it
//             would move the mask);
//   toroidal  each time's lattice shifted by the offsets of rows and columns
//             drawn from (seed, i, t), wrapping round. Only where every cell is
//             present: a shift would carry missing cells to new places, or
//             with the mask held fixed drop values into its holes.
//
// Without missing cells each null draws and moves exactly as the permutations
// of the classic lattices (permutation_engine.h), so both give the same
// shuffles for the same seed.
#pragma once

#include <cstdint>
#include <vector>

#include "data/lattice_series.h"
#include "inference/null_model.h"

namespace varnock {

class SeriesShuffle {
 public:
  // Throws std::invalid_argument for the toroidal null of a series with
  // missing cells.
  SeriesShuffle(const LatticeSeries& observed, NullModel null, std::uint64_t seed);

  // `out` must begin as a copy of the observed series; each call rewrites
  // the values that permutation i (1 .. N) moves, the times on up to
  // `threads` threads. The bits depend on (seed, i) alone.
  void permute(std::uint64_t i, LatticeSeries& out, int threads) const;

 private:
  template <typename Value>
  void permute_time(std::uint64_t i, int t, const std::vector<std::uint32_t>& moves,
                    std::vector<std::uint32_t>& order, LatticeSeries& out) const;

  const LatticeSeries& in_;
  NullModel null_;
  std::uint64_t seed_;
  std::vector<std::uint32_t> complete_;  // the series null: the cells present at every time
};

}  // namespace varnock
