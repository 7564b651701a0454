// What a binary64 run holds in memory, estimated before anything is read or
// touched: the series in its own type, a binary64 copy for each preparation
// step (transformation, differencing), and the blocks in flight on every
// thread (the lag fields of K + 1 times, the ring sums of a window).
#pragma once

namespace varnock {

struct MemoryEstimate {
  double bytes = 0;
};

// value_bytes: 8 for binary64 values, 4 for binary32; copies: the preparation
// steps that make a new series.
MemoryEstimate binary64_memory(int rows, int columns, int times, int value_bytes, int max_lag,
                               int max_temp_lag, int threads, int copies = 0);

}  // namespace varnock
