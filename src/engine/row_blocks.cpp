/*
 * Works out by integer arithmetic how many rows a block takes and how it is tiled.
 */
#include "engine/row_blocks.h"

#include <algorithm>
#include <cmath>

namespace varnock {

RowBlocks row_blocks(int rows, int columns, int halo) {
  RowBlocks b;
  b.rows = rows;
  b.block_rows = std::clamp(32768 / std::max(columns, 1), 1, std::max(rows, 1));
  b.block_rows = std::min(b.block_rows, (rows + MIN_BLOCKS - 1) / MIN_BLOCKS);
  // The halo comes after the MIN_BLOCKS cap and so overrides it. For 300 x 250 with halo 2, 131
  // rows are capped to 38, giving 8 blocks.
  b.block_rows = std::min(std::max(b.block_rows, halo), std::max(rows, 1));
  b.count = (rows + b.block_rows - 1) / b.block_rows;
  return b;
}

BlockTiles block_tiles(int block_rows, int columns, int cells) {
  BlockTiles t;
  t.block_rows = std::max(block_rows, 1);
  t.columns = std::max(columns, 1);
  const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(cells))));
  t.tile_rows = std::min(t.block_rows, side);
  const int width = std::min(t.columns, std::max(side, cells / t.tile_rows));
  t.column_tiles = (t.columns + width - 1) / width;
  return t;
}

}  // namespace varnock
