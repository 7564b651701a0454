#include "engine/row_blocks.h"

#include <algorithm>

namespace varnock {

RowBlocks row_blocks(int rows, int columns, int halo) {
  RowBlocks b;
  b.rows = rows;
  b.block_rows = std::clamp(32768 / std::max(columns, 1), 1, std::max(rows, 1));
  b.block_rows = std::min(std::max(b.block_rows, halo), std::max(rows, 1));
  b.count = (rows + b.block_rows - 1) / b.block_rows;
  return b;
}

}  // namespace varnock
