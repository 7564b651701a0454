// The fixed blocks of rows of a binary64 run. Every sum of the analysis is
// formed block by block and the blocks' sums are added in block order, so the
// partition depends on the lattice's shape alone, never on the number of
// threads or processes: any of them gives the same bits.
#pragma once

namespace varnock {

struct RowBlocks {
  int rows = 0;        // of the lattice
  int block_rows = 1;  // rows of every block but perhaps the last
  int count = 0;

  // Rows [first(b), end(b)) of block b, 0-based, b = 0 .. count - 1.
  int first(int b) const { return b * block_rows; }
  int end(int b) const { return first(b) + block_rows < rows ? first(b) + block_rows : rows; }
};

// About 32768 cells a block (the lag fields of a block stay in the caches), at
// least one row and at least as many rows as the halo, so that the halo's
// share of the work stays bounded.
RowBlocks row_blocks(int rows, int columns, int halo);

}  // namespace varnock
