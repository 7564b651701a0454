/*
 * Estimates a run's bytes as the stored values, with their binary64 copies, plus working storage
 * for each thread that can hold a block.
 */
#include "engine/memory_estimate.h"

#include <algorithm>

#include "engine/row_blocks.h"

namespace varnock {

MemoryEstimate binary64_memory(int rows, int columns, int times, int value_bytes, int max_lag,
                               int max_temp_lag, int threads, int copies) {
  // Widened before multiplying, so the products below are formed in double and cannot overflow
  // int.
  const double cells = static_cast<double>(rows) * columns;
  const double values = cells * times * (value_bytes + 8.0 * copies);
  const int halo = std::min(max_lag, std::max(rows - 1, 0));
  const RowBlocks blocks = row_blocks(rows, columns, halo);
  const double block_cells = static_cast<double>(blocks.block_rows) * columns;
  const double window_cells = static_cast<double>(std::min(rows, blocks.block_rows + 2 * halo)) * columns;
  const double lags = max_lag + 1.0;
  const double per_thread =
      8.0 * ((std::max(max_temp_lag, 0) + 1.0) * lags * block_cells + (3.0 * lags + 4.0) * window_cells);
  // Threads beyond the number of blocks hold nothing: 16 threads on 3 blocks count as 3.
  const double threads_used = std::max(1, std::min(threads, blocks.count));
  return {values + per_thread * threads_used};
}

}  // namespace varnock
