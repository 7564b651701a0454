// Benchmark of the permutation tests of the binary64 analysis: one
// permutation an iteration, its shuffle of the series (series or cells null)
// and the engine's analysis of the permuted series (square pattern, spatial
// lag order 10, temporal lag order 5, coefficients and partials), with all
// threads on the one permutation as the tests run a lattice of many row
// blocks. Beside the time:
//   shuffle_s        the shuffle's share of a permutation, in seconds
//   s_for_999        999 permutations at this rate, in seconds
// The 4000 x 4000 x 50 case (binary32, 3.2 GB of values and as much for the
// permuted copy) runs only when asked for: --benchmark_filter=Large.
//   taskset -c 2,3 build/bench_engine_permutations --threads=2
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "inference/binary64_permutations.h"
#include "inference/series_shuffle.h"
#include "engine_bench.h"

namespace {

using namespace varnock;

int g_threads = 2;

using bench::synthetic;

void permute(benchmark::State& state, int rows, int columns, int times, NullModel null,
             LatticeSeries::ValueType type) {
  const LatticeSeries s = synthetic(rows, columns, times, type);
  LatticeDesign d;
  d.rows = rows;
  d.columns = columns;
  d.mask = SQUARE;
  d.max_lag = 10;
  d.weight = scheme_weights(1, 10);
  d.bar_strength.assign(static_cast<std::size_t>(columns) + 1, 1.0);
  const EngineStatistics statistics(s, d, 5, false, g_threads);
  const SeriesShuffle shuffle(s, null, 12345);
  LatticeSeries permuted = s;
  std::vector<double> values(static_cast<std::size_t>(statistics.value_count()));
  std::vector<char> formed(values.size());
  double shuffling = 0.0, total = 0.0;
  std::uint64_t i = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto start = Clock::now();
    shuffle.permute(++i, permuted, g_threads);
    const auto shuffled = Clock::now();
    statistics.evaluate(permuted, g_threads, values.data(), reinterpret_cast<bool*>(formed.data()));
    benchmark::DoNotOptimize(values.data());
    shuffling += std::chrono::duration<double>(shuffled - start).count();
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["shuffle_s"] =
      benchmark::Counter(shuffling / static_cast<double>(state.iterations()));
  state.counters["s_for_999"] =
      benchmark::Counter(999.0 * total / static_cast<double>(state.iterations()));
  state.counters["threads"] = g_threads;
}

void BM_Million_Cells_10_Times_Series(benchmark::State& state) {
  permute(state, 1000, 1000, 10, NullModel::SERIES, LatticeSeries::ValueType::BINARY64);
}
BENCHMARK(BM_Million_Cells_10_Times_Series)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Million_Cells_10_Times_Cells(benchmark::State& state) {
  permute(state, 1000, 1000, 10, NullModel::CELLS, LatticeSeries::ValueType::BINARY64);
}
BENCHMARK(BM_Million_Cells_10_Times_Cells)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Large_4000_4000_50_Series(benchmark::State& state) {
  permute(state, 4000, 4000, 50, NullModel::SERIES, LatticeSeries::ValueType::BINARY32);
}
BENCHMARK(BM_Large_4000_4000_50_Series)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_Large_4000_4000_50_Cells(benchmark::State& state) {
  permute(state, 4000, 4000, 50, NullModel::CELLS, LatticeSeries::ValueType::BINARY32);
}
BENCHMARK(BM_Large_4000_4000_50_Cells)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return varnock::bench::run_benchmarks(argc, argv, g_threads);
}
