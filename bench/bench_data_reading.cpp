// Benchmark of the reading of a data matrix file's text held in memory: a
// seeded 1000 x 1000 x 2 text of values such as 52.726 (the shape of
// bench/make_lattice_data.py's files), read in 1, 2 and 4 pieces (as many
// threads). Beside the times:
//   bytes/s   the text's bytes a second
//   values/s  the values a second
//   taskset -c 2,3 build/bench_data_reading [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "data/data_matrix_values.h"

namespace {

using namespace varnock;

// rows x columns values a time, a blank line after each time, three
// decimals between 40 and 80 from a seeded linear congruential generator.
std::string text_of(int rows, int columns, int times) {
  std::string text;
  std::uint64_t state = 1000;
  char value[16];
  for (int t = 0; t < times; ++t) {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        std::snprintf(value, sizeof value, "%s%.3f", c ? " " : "",
                      40 + 40 * static_cast<double>(state >> 11) / 9007199254740992.0);
        text += value;
      }
      text += '\n';
    }
    text += '\n';
  }
  return text;
}

void BM_ReadDataMatrix(benchmark::State& state) {
  static const std::string text = text_of(1000, 1000, 2);
  const int pieces = static_cast<int>(state.range(0));
  std::size_t values = 0;
  for (auto _ : state) {
    const DataMatrixValues read = read_data_matrix_values(text, {}, pieces);
    values = read.values.size();
    benchmark::DoNotOptimize(read.values.data());
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["bytes/s"] =
      benchmark::Counter(iterations * static_cast<double>(text.size()), benchmark::Counter::kIsRate);
  state.counters["values/s"] =
      benchmark::Counter(iterations * static_cast<double>(values), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadDataMatrix)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
