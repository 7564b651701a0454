// The binary64 analysis over the ranks of an MPI job, as varnock-mpi runs it
// on a raster (Google Benchmark on rank 0; the other ranks serve its passes):
//
//   mpirun -n N build-mpi/bench_mpi_analysis [--benchmark_... flags]
//
// Rank 0 first writes a float32 GeoTIFF of the lattice (seeded values, strips
// of 16 rows) in $TMPDIR, outside the timing; each iteration is then the whole
// run as varnock-mpi makes it: every rank reads its window of the raster by
// GDAL, the aspatial sums over the ranks, every rank's gram blocks, the sums
// gathered and added in block order, the correlations and partials.
// strong/4000x4000x20: one lattice whatever N; weak/2000x2000x20: 2000 rows
// per rank. Square pattern, spatial lag order 10, temporal lag order 5, one
// thread per rank, so that the ranks alone share the work. Counters:
// cell_lags (cells x times x (L + 1)) per second. Each rank writes its peak
// resident memory (getrusage) on standard error as it ends: that of the whole
// process, so run one benchmark a job (--benchmark_filter) to see each's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cpl_conv.h>
#include <cpl_string.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gdal.h>
#include <memory>
#include <string>
#include <vector>

#include "base/table_writer.h"
#include "engine/binary64_analysis.h"
#include "engine/lattice_design.h"
#include "engine/row_blocks.h"
#include "engine/series_passes.h"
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

// A float32 GeoTIFF of rows x columns x times seeded values.
std::string write_raster(int rows, int columns, int times) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/bench_mpi_" +
                           std::to_string(getpid()) + ".tif";
  GDALAllRegister();
  char** options = CSLSetNameValue(nullptr, "BLOCKYSIZE", "16");
  options = CSLSetNameValue(options, "INTERLEAVE", "BAND");
  GDALDatasetH d = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), columns, rows, times,
                              GDT_Float32, options);
  CSLDestroy(options);
  if (d == nullptr) std::abort();
  std::vector<float> strip(static_cast<std::size_t>(16) * columns);
  std::uint64_t h = 12345;
  for (int t = 1; t <= times; ++t) {
    GDALRasterBandH band = GDALGetRasterBand(d, t);
    for (int r0 = 0; r0 < rows; r0 += 16) {
      const int n = std::min(16, rows - r0);
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < columns; ++c) {
          h = h * 6364136223846793005ull + 1442695040888963407ull;
          strip[static_cast<std::size_t>(r) * columns + c] = static_cast<float>(
              50.0 + 10.0 * std::sin(0.05 * (r0 + r) + 0.03 * c + 0.4 * t) +
              5.0 * static_cast<double>(h >> 11) * 0x1p-53);
        }
      if (GDALRasterIO(band, GF_Write, 0, r0, columns, n, strip.data(), columns, n, GDT_Float32,
                       0, 0) != CE_None) {
        std::abort();
      }
    }
    // Rank 0's writing holds no blocks in GDAL's cache into the timed run.
    GDALFlushRasterCache(band);
  }
  GDALClose(d);
  return path;
}

// Each rank's peak resident memory, on standard error as the rank ends.
int g_rank = 0;
void print_peak_memory() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "rank %d: peak resident memory %.0f MB\n", g_rank,
               static_cast<double>(usage.ru_maxrss) / 1024.0);
}

void analysis(benchmark::State& state, int rows, int columns, int times) {
  const std::string path = write_raster(rows, columns, times);
  Binary64Run run;
  run.design.rows = rows;
  run.design.columns = columns;
  run.design.mask = SQUARE;
  run.design.max_lag = 10;
  run.design.weight = scheme_weights(1, 10);
  run.design.bar_strength.assign(static_cast<std::size_t>(columns) + 1, 1.0);
  run.max_temp_lag = 5;
  run.threads = 1;
  RasterWindows windows;
  windows.files = {path};
  windows.rows = rows;
  windows.columns = columns;
  windows.times = times;
  windows.halo = gram_halo(run.design);
  windows.block_rows = row_blocks(rows, columns, windows.halo).block_rows;
  const MpiSeriesDistribution distribution(*g_world);
  Discard discard;
  TableWriter tables;
  tables.add(discard);
  for (auto _ : state) {
    const double start = MPI_Wtime();
    distribution.read_raster_windows(windows);
    const std::unique_ptr<SeriesPasses> passes = distribution.distribute(nullptr, run.design, false);
    binary64_analysis(*passes, run, tables);
    state.SetIterationTime(MPI_Wtime() - start);
  }
  std::remove(path.c_str());
  const double cell_lags = static_cast<double>(rows) * columns * times * 11.0;
  state.counters["ranks"] = g_world->size();
  state.counters["cell_lags"] =
      benchmark::Counter(cell_lags, benchmark::Counter::kIsIterationInvariantRate);
}

void strong(benchmark::State& state) { analysis(state, 4000, 4000, 20); }
void weak(benchmark::State& state) { analysis(state, 2000 * g_world->size(), 2000, 20); }

BENCHMARK(strong)->Name("mpi/strong/4000x4000x20/square/L10/K5")->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(weak)->Name("mpi/weak/2000x2000x20_per_rank/square/L10/K5")->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  MpiWorld world(&argc, &argv);
  g_world = &world;
  g_rank = world.rank();
  std::atexit(print_peak_memory);
  if (world.rank() != 0) serve_rank_zero(world);
  end_other_ranks_at_exit(world);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::exit(0);
}
