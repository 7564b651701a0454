// The binary64 analysis with its gram pass over the ranks of an MPI job
// (Google Benchmark on rank 0; the other ranks serve its passes):
//
//   mpirun -n N build-mpi/bench_mpi_analysis [--benchmark_... flags]
//
// strong/4000x4000x20: one lattice whatever N; weak/2000x2000x20: 2000 rows
// per rank. Square pattern, spatial lag order 10, temporal lag order 2, one
// thread per rank, so that the ranks alone share the work. Each iteration is
// the whole analysis as rank 0 runs it: the aspatial pass, the bands sent,
// every rank's blocks, the sums gathered and added, the correlations and
// partials. Counters: cell_lags (cells x times x (L + 1)) per second, and the
// bytes of the bands sent.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "base/table_writer.h"
#include "engine/binary64_analysis.h"
#include "engine/lattice_design.h"
#include "run/mpi_batch_run.h"
#include "run/mpi_series_passes.h"
#include "run/mpi_world.h"

namespace {

using namespace varnock;

MpiWorld* g_world = nullptr;

class Discard : public TableConsumer {
 public:
  void begin_table(Table, int) override {}
  void begin_row(const Place&) override {}
  void value(const Place&, long double) override {}
  void end_row(const Place&) override {}
  void end_table(Table, int) override {}
  void no_variation(Table, int) override {}
  void end_analysis(Analysis) override {}
};

LatticeSeries smooth_series(int rows, int columns, int times) {
  LatticeSeries s(rows, columns, times);
  std::uint64_t h = 12345;
  for (int t = 1; t <= times; ++t) {
    double* x = s.binary64_time(t);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        h = h * 6364136223846793005ull + 1442695040888963407ull;
        x[static_cast<std::size_t>(r) * columns + c] =
            50.0 + 10.0 * std::sin(0.05 * r + 0.03 * c + 0.4 * t) +
            5.0 * static_cast<double>(h >> 11) * 0x1p-53;
      }
  }
  return s;
}

void analysis(benchmark::State& state, int rows, int columns, int times) {
  const LatticeSeries s = smooth_series(rows, columns, times);
  Binary64Run run;
  run.design.rows = rows;
  run.design.columns = columns;
  run.design.mask = SQUARE;
  run.design.max_lag = 10;
  run.design.weight = scheme_weights(1, 10);
  run.design.bar_strength.assign(static_cast<std::size_t>(columns) + 1, 1.0);
  run.max_temp_lag = 2;
  run.threads = 1;
  const MpiSeriesDistribution distribution(*g_world);
  Discard discard;
  TableWriter tables;
  tables.add(discard);
  for (auto _ : state) {
    const double start = MPI_Wtime();
    const std::unique_ptr<SeriesPasses> passes =
        distribution.distribute(std::make_shared<const LatticeSeries>(s), run.design, false);
    binary64_analysis(*passes, run, tables);
    state.SetIterationTime(MPI_Wtime() - start);
  }
  const double cell_lags = static_cast<double>(s.size()) * 11.0;
  state.counters["ranks"] = g_world->size();
  state.counters["cell_lags"] =
      benchmark::Counter(cell_lags, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["band_bytes"] = static_cast<double>(s.size()) * 8.0;
}

void strong(benchmark::State& state) { analysis(state, 4000, 4000, 20); }
void weak(benchmark::State& state) { analysis(state, 2000 * g_world->size(), 2000, 20); }

BENCHMARK(strong)->Name("mpi/strong/4000x4000x20/square/L10/K2")->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(weak)->Name("mpi/weak/2000x2000x20_per_rank/square/L10/K2")->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  MpiWorld world(&argc, &argv);
  g_world = &world;
  if (world.rank() != 0) serve_rank_zero(world);
  end_other_ranks_at_exit(world);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::exit(0);
}
