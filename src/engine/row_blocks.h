// The fixed blocks of rows of a binary64 run. Every sum of the analysis is
// formed block by block and the blocks' sums are added in block order, so the
// partition depends on the lattice's shape alone, never on the number of
// threads or processes: any of them gives the same bits.
#pragma once

#include <algorithm>

namespace varnock {

struct RowBlocks {
  int rows = 0;        // of the lattice
  int block_rows = 1;  // rows of every block but perhaps the last
  int count = 0;

  // Rows [first(b), end(b)) of block b, 0-based, b = 0 .. count - 1.
  int first(int b) const { return b * block_rows; }
  int end(int b) const { return first(b) + block_rows < rows ? first(b) + block_rows : rows; }
};

// About 32768 cells a block (enough blocks for the threads on a large
// lattice; the caches hold a tile of a block, see block_tiles), and at least
// MIN_BLOCKS blocks where the rows allow, so that the threads share a small
// lattice too; at least one row and at least as many rows as the halo, so
// that the halo's share of the work stays bounded.
constexpr int MIN_BLOCKS = 8;
RowBlocks row_blocks(int rows, int columns, int halo);

// The tiles of a block of `block_rows` rows and `columns` columns: near
// squares of about `cells` cells (wider where the block is lower), in bands of
// `tile_rows` rows (the last perhaps fewer) and `column_tiles` runs of
// columns of nearly equal width. A block's sums are formed tile by tile, each
// tile through every time while its lag fields stay in the cache; the tiles
// depend on the block's shape and `cells` alone.
struct BlockTiles {
  int block_rows = 1, columns = 1;
  int tile_rows = 1, column_tiles = 1;

  int bands() const { return (block_rows + tile_rows - 1) / tile_rows; }
  // Rows [band_first(i), band_end(i)) of the block, columns [column_first(j),
  // column_first(j + 1)) of the lattice.
  int band_first(int i) const { return i * tile_rows; }
  int band_end(int i) const { return std::min(band_first(i) + tile_rows, block_rows); }
  int column_first(int j) const {
    return static_cast<int>(static_cast<long>(j) * columns / column_tiles);
  }
};
BlockTiles block_tiles(int block_rows, int columns, int cells);

}  // namespace varnock
