// Benchmark of the binary64 analysis on synthetic lattices held in memory:
// square pattern, spatial lag order 10, temporal lag order 5, every
// coefficient and partial (the tables go to a table writer without
// consumers). Beside the times:
//   cell_lags/s      cells x times x (spatial lags + temporal lags) a second
//   bytes/s          the input's bytes (in its own type) a second
//   multiply_adds/s  the products the partials need a second (each lag field
//                    of a time with those of the K times before it that some
//                    pair of lag variables takes; the kernel forms a few
//                    more, in whole blocks of sums)
//   ns_per_cell_lag  time per cell x time x spatial lag, the scaling figure
// The 4000 x 4000 cases (3.2 GB of binary32 values; 1.3 GB of binary64 for
// the scaling) run only when asked for: --benchmark_filter=Large. The tile
// benchmarks time the lag fields and the products of one tile on one thread.
//   taskset -c 0,1 build/bench_engine --threads=2 [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "base/table_writer.h"
#include "engine/binary64_analysis.h"
#include "engine/cross_product_kernel.h"
#include "engine/lag_fields64.h"
#include "engine_bench.h"

namespace {

using namespace varnock;

int g_threads = 2;

using bench::synthetic;

void analyse(benchmark::State& state, int rows, int columns, int times, int L, int K,
             LatticeSeries::ValueType type) {
  const LatticeSeries s = synthetic(rows, columns, times, type);
  Binary64Run run;
  run.design.rows = rows;
  run.design.columns = columns;
  run.design.mask = SQUARE;
  run.design.max_lag = L;
  run.design.weight = scheme_weights(1, L);
  run.design.bar_strength.assign(static_cast<std::size_t>(columns) + 1, 1.0);
  run.max_temp_lag = K;
  run.threads = g_threads;
  TableWriter none;
  for (auto _ : state)
    binary64_analysis(s, run, none);
  const double cells = static_cast<double>(rows) * columns * times;
  // The products a time's fields take part in: with the K times before it,
  // all pairs of fields but at the same time (each pair once) and at K
  // times back (the lag-0 field of the later time alone); purely spatial,
  // every pair of the time's own fields.
  const double f = L + 1;
  const double products = K > 0 ? f * (f + 1) / 2 + (K - 1) * f * f + f : f * f;
  state.counters["cell_lags/s"] =
      benchmark::Counter(cells * (L + K), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/s"] = benchmark::Counter(
      cells * (type == LatticeSeries::ValueType::BINARY64 ? 8 : 4),
      benchmark::Counter::kIsIterationInvariantRate);
  state.counters["multiply_adds/s"] = benchmark::Counter(
      cells * products, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["ns_per_cell_lag"] = benchmark::Counter(
      cells * (L + 1) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["threads"] = g_threads;
}

// Scaling: the same analysis from 100 x 100 to 2000 x 2000 (10 times).
void BM_Scaling(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  analyse(state, n, n, 10, 10, 5, LatticeSeries::ValueType::BINARY64);
}
BENCHMARK(BM_Scaling)->Arg(100)->Arg(316)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The same at 4000 x 4000 (1.3 GB of binary64 values), only when asked for.
void BM_Scaling_Large(benchmark::State& state) { BM_Scaling(state); }
BENCHMARK(BM_Scaling_Large)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Million_Cells_10_Times(benchmark::State& state) {
  analyse(state, 1000, 1000, 10, 10, 5, LatticeSeries::ValueType::BINARY64);
}
BENCHMARK(BM_Million_Cells_10_Times)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Coefficients_Spatial_1000(benchmark::State& state) {
  analyse(state, 1000, 1000, 10, 10, 0, LatticeSeries::ValueType::BINARY64);
}
BENCHMARK(BM_Coefficients_Spatial_1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A tenth of the large case (its rows of 4000 columns, its tiles), for a
// quick measure of it: 320 MB of binary32 values.
void BM_Band_400_4000_50(benchmark::State& state) {
  analyse(state, 400, 4000, 50, 10, 5, LatticeSeries::ValueType::BINARY32);
}
BENCHMARK(BM_Band_400_4000_50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Large_4000_4000_50(benchmark::State& state) {
  analyse(state, 4000, 4000, 50, 10, 5, LatticeSeries::ValueType::BINARY32);
}
BENCHMARK(BM_Large_4000_4000_50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The two halves of a tile's work on one thread, at the shape of the large
// case's tiles (a block of 10 rows of 4000 columns, square L10, K5): the lag
// fields of every time, and the products of each time's fields with the K
// times before it. Counters per cell x time x spatial lag.
struct TileCase {
  static constexpr int rows = 40, columns = 4000, times = 12, L = 10, K = 5;
  LatticeSeries s = synthetic(rows, columns, times, LatticeSeries::ValueType::BINARY32);
  LatticeDesign d;
  TileCase() {
    d.rows = rows;
    d.columns = columns;
    d.mask = SQUARE;
    d.max_lag = L;
    d.weight = scheme_weights(1, L);
    d.bar_strength.assign(static_cast<std::size_t>(columns) + 1, 1.0);
  }
};

void BM_Tile_Fields(benchmark::State& state) {
  const TileCase tc;
  const LagFields64 fields(tc.d);
  FieldWork work;
  const int a = 15, b = 25, c0 = 1600, c1 = 2000;
  const long n = static_cast<long>(b - a) * (c1 - c0);
  std::vector<double> out(static_cast<std::size_t>(n) * (TileCase::L + 1));
  for (auto _ : state)
    for (int t = 1; t <= TileCase::times; ++t) {
      fields.compute(tc.s, t, a, b, c0, c1, 52.0, out.data(), work);
      benchmark::DoNotOptimize(out.data());
    }
  state.counters["ns_per_cell_lag"] = benchmark::Counter(
      static_cast<double>(n) * TileCase::times * TileCase::L * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Tile_Fields)->Unit(benchmark::kMicrosecond);

void BM_Tile_Products(benchmark::State& state) {
  const int lags = TileCase::L + 1, slots = TileCase::K + 1;
  const long n = 4000;
  std::vector<double> ring(static_cast<std::size_t>(n) * lags * slots, 0.5);
  std::vector<double> product(static_cast<std::size_t>(lags) * lags * slots);
  for (auto _ : state)
    for (int t = 1; t <= TileCase::times; ++t) {
      cross_product(ring.data() + (t % slots) * n * lags, lags, ring.data(), slots * lags, n,
                    product.data());
      benchmark::DoNotOptimize(product.data());
    }
  state.counters["ns_per_cell_lag"] = benchmark::Counter(
      static_cast<double>(n) * TileCase::times * TileCase::L * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Tile_Products)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return varnock::bench::run_benchmarks(argc, argv, g_threads);
}
