// How a distributed run divides the lattice among its ranks: the rows are cut
// into fixed blocks (their size independent of the number of ranks and
// threads), and each rank takes a band of whole consecutive blocks, with a
// halo of the rows its cells' neighbours reach above and below the band.
// Because the blocks, their sums and the order they are added in are the same
// for any number of ranks, so are the results.
//
// Rows are numbered from 0 here and ranges are half-open: [first, end).
#pragma once

#include "base/parameters.h"

namespace varnock {

struct RowRange {
  int first = 0;
  int end = 0;
  int count() const { return end - first; }
  bool empty() const { return end <= first; }
};

class BandLayout {
 public:
  // rows >= 1, block_rows >= 1, halo >= 0, ranks >= 1.
  BandLayout(int rows, int block_rows, int halo, int ranks);

  int rows() const { return rows_; }
  int ranks() const { return ranks_; }
  int halo() const { return halo_; }
  int blocks() const { return blocks_; }

  // The rows of block b (0 .. blocks() - 1); the last block may be shorter.
  RowRange block(int b) const;
  // The blocks of a rank, [first, end): as even a share as whole blocks allow,
  // the earlier ranks taking the one block more; a rank beyond the number of
  // blocks has none.
  RowRange blocks_of(int rank) const;
  // The rows whose sums a rank forms (its blocks' rows), and the rows it holds:
  // those with the halo above and below, cut at the lattice's edges.
  RowRange rows_of(int rank) const;
  RowRange window_of(int rank) const;
  // The rank whose band holds block b.
  int rank_of_block(int b) const;

 private:
  int rows_, block_rows_, halo_, ranks_, blocks_;
};

// How many rows a cell's neighbours at spatial lags 1 .. max_lag of the
// pattern reach above or below it: the halo a band needs (0 for max_lag 0).
int row_reach(MASK_TYPE mask, int max_lag);

}  // namespace varnock
