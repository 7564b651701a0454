// The main program of the engine's benchmarks: `--threads=N` (default 2)
// before Google Benchmark's own options, and the large cases (named Large)
// only when a --benchmark_filter asks for them by name.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace varnock::bench {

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
