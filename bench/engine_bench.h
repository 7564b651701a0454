// What the engine's benchmarks share: their synthetic lattices, and their
// main program (`--threads=N`, default 2, before Google Benchmark's own
// options; the large cases, named Large, only when a --benchmark_filter asks
// for them by name).
#pragma once

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "data/lattice_series.h"

namespace varnock::bench {

// A seeded smooth wave over the lattice and the times, plus uniform noise.
inline LatticeSeries synthetic(int rows, int columns, int times, LatticeSeries::ValueType type) {
  LatticeSeries s(rows, columns, times, type);
  std::mt19937_64 g(11);
  std::uniform_real_distribution<double> noise(0.0, 4.0);
  for (int t = 1; t <= times; ++t) {
    for (int r = 1; r <= rows; ++r) {
      const std::size_t at = s.index(t, r, 1);
      for (int c = 1; c <= columns; ++c) {
        s.set_value_at(at + c - 1,
                       50.0 + 10.0 * std::sin(0.01 * r + 0.013 * c + 0.2 * t) + noise(g));
      }
    }
  }
  return s;
}

inline int run_benchmarks(int argc, char** argv, int& threads) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--threads=", 10) == 0) {
      threads = std::stoi(argv[i] + 10);
      for (int j = i; j + 1 < argc; ++j)
        argv[j] = argv[j + 1];
      --argc;
      --i;
    }
  }
  bool filtered = false;
  for (int i = 1; i < argc; ++i)
    filtered = filtered || std::strncmp(argv[i], "--benchmark_filter", 18) == 0;
  static char negative[] = "--benchmark_filter=-Large";
  std::vector<char*> args(argv, argv + argc);
  if (!filtered) args.push_back(negative);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace varnock::bench
