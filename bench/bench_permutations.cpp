// Benchmark of the permutation tests: 999 permutations of the largest runs the
// console edition accepts (20 x 20 lattice, 20 times, square pattern, spatial
// lag order 10; purely spatial, and space-time with temporal lag order 5 and
// all its partials), without and with barriers, on 1 .. 12 threads and on every
// core this process may use. One iteration is the observed data and the 999
// permutations, summaries included. Beside the times:
//   visits         neighbour values read into the lag fields: four prefix
//                  look-ups per ring of the square pattern
//   multiply_adds  products added into the sums of products of the lag fields
//                  and into the partials' Cholesky factor and its inverse
//                  (n^3 / 3 for a matrix of order n)
//   permutations/s the rate
//   cpu_ms_per_permutation  the process's CPU time (all threads) per
//                  permutation: flat across thread counts when the threads
//                  do not slow each other down, whatever else the machine runs
//   build/bench_permutations [--benchmark_repetitions=5] [--benchmark_filter=REGEX]
#include <benchmark/benchmark.h>

#include <random>
#include <sys/resource.h>
#include <vector>

#include "inference/permutation_engine.h"
#include "inference/space_time_permutation_model.h"
#include "inference/spatial_permutation_model.h"

namespace {

using namespace varnock;

constexpr int ROWS = 20, COLUMNS = 20, TIMES = 20, L = 10, K = 5, PERMUTATIONS = 999;
constexpr int CELLS = ROWS * COLUMNS;

std::vector<double> data() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(1.0, 79.0);
  std::vector<double> all(static_cast<std::size_t>(TIMES) * CELLS);
  for (double& v : all)
    v = value(rng);
  return all;
}

NeighbourDesign square_design(bool barriers) {
  NeighbourDesign d;
  d.rows = ROWS;
  d.columns = COLUMNS;
  d.mask = SQUARE;
  d.max_lag = L;
  d.weight.fill(1.0);
  d.bar_strength.fill(1.0);
  d.barrier = barriers;
  if (barriers) {
    for (int c = 1; c <= COLUMNS; ++c)
      d.bar_strength[static_cast<std::size_t>(c)] = c % 4 == 0 ? 0.5 : 1.0;
  }
  return d;
}

double mean_of(const double* x, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i)
    s += x[i];
  return s / n;
}

int threads_of(const benchmark::State& state) {
  const int asked = static_cast<int>(state.range(0));
  return asked > 0 ? asked : available_cores();
}

// User and system time of every thread of the process so far.
double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Multiply-adds of the partials of one correlation matrix of order n: its
// Cholesky factor (n^3 / 6) and the factor's inverse (n^3 / 6).
double factor_work(int order) {
  return static_cast<double>(order) * order * order / 3.0;
}

void run(benchmark::State& state, const PermutationModel& model,
         const std::vector<double>& lattices, double multiply_adds, double visits) {
  EngineOptions options;
  options.permutations = PERMUTATIONS;
  options.seed = 12345;
  options.threads = threads_of(state);
  const double cpu_before = process_cpu_seconds();
  for (auto _ : state)
    benchmark::DoNotOptimize(run_permutations(model, lattices, options));
  const double cpu = process_cpu_seconds() - cpu_before;
  state.counters["threads"] = options.threads;
  state.counters["permutations/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * PERMUTATIONS, benchmark::Counter::kIsRate);
  state.counters["multiply_adds"] = multiply_adds * (PERMUTATIONS + 1);
  state.counters["visits"] = visits * (PERMUTATIONS + 1);
  state.counters["cpu_ms_per_permutation"] =
      1000.0 * cpu / (static_cast<double>(state.iterations()) * PERMUTATIONS);
}

// The purely spatial analysis of all 20 times. Each ring sum is four prefix
// lookups.
void BM_SpatialPermutations(benchmark::State& state, bool barriers) {
  const std::vector<double> lattices = data();
  std::vector<int> times;
  std::vector<double> means;
  for (int t = 1; t <= TIMES; ++t) {
    times.push_back(t);
    means.push_back(mean_of(&lattices[static_cast<std::size_t>(t - 1) * CELLS], CELLS));
  }
  const SpatialPermutationModel model(square_design(barriers), times, means);
  const double per_time = (L + 1) * (L + 2) / 2.0 * CELLS + factor_work(L + 1);
  run(state, model, lattices, TIMES * per_time, TIMES * CELLS * 4.0 * L);
}

// The space-time analysis with every partial: 56 lag variables, one
// factorisation of their correlation matrix.
void BM_SpaceTimePermutations(benchmark::State& state, bool barriers) {
  const std::vector<double> lattices = data();
  const SpaceTimePermutationModel model(square_design(barriers), TIMES, K,
                                        mean_of(lattices.data(), TIMES * CELLS));
  const int dim = model.variables();
  double blocks = 0;
  for (int d = 0; d <= K; ++d)
    blocks += (TIMES - d) * (d == 0 ? (L + 1) * (L + 2) / 2.0 : (L + 1.0) * (L + 1));
  run(state, model, lattices, blocks * CELLS + factor_work(dim),
      TIMES * CELLS * 4.0 * L);
}

// The cases, by name: analysis, lattice, pattern, lag orders, barriers; the
// argument is the number of threads (0: every core this process may use).
void register_cases() {
  for (bool barriers : {false, true}) {
    const std::string tail = barriers ? "/barriers" : "";
    benchmark::RegisterBenchmark(("permutations/spatial/20x20x20/square/L10/K0" + tail).c_str(),
                                 BM_SpatialPermutations, barriers)
        ->ArgName("threads")
        ->Arg(2)
        ->Arg(0)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    auto* space_time = benchmark::RegisterBenchmark(
        ("permutations/space_time/20x20x20/square/L10/K5" + tail).c_str(), BM_SpaceTimePermutations,
        barriers);
    space_time->ArgName("threads");
    if (!barriers) space_time->Arg(1)->Arg(4)->Arg(8)->Arg(12);
    space_time->Arg(2)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_cases();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
