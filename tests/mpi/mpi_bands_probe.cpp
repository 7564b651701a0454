// A test program under mpirun: rank 0 makes the probe's seeded series and
// sends each rank its band; each rank forms, for each block of its band and
// each time, the sum over the block's present cells of the cell's value times
// the sum of the present values within `halo` rows above and below it in its
// column (which needs the halo); rank 0 adds the blocks' sums in block order
// and prints each time's total as a hexadecimal float, so that the same bits
// are seen for any number of ranks.
//
//   mpi_bands_probe ROWS COLUMNS TIMES BLOCK_ROWS HALO [--missing] [--binary32]
//                   [--fail-rank R] [--memory-rank R]
//
// --fail-rank R: rank R fails in forming its sums. --memory-rank R: rank R
// limits its address space to what it uses plus 8 MiB, so that it cannot hold
// its band. Either ends the run with the one line of the failed rank, status 1.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mpi/probe_series.h"
#include "mpi/mapped_bytes.h"
#include "run/mpi_bands.h"
#include "run/mpi_batch_run.h"
#include "run/mpi_world.h"

namespace {

using namespace varnock;

using testing::mapped_bytes;

}  // namespace

int main(int argc, char** argv) {
  try {
    MpiWorld world(&argc, &argv);
    if (argc < 6) {
      if (world.rank() == 0) std::fprintf(stderr, "usage: mpi_bands_probe R C T B H [...]\n");
      return 2;
    }
    const int rows = std::atoi(argv[1]), columns = std::atoi(argv[2]), times = std::atoi(argv[3]);
    const int block_rows = std::atoi(argv[4]), halo = std::atoi(argv[5]);
    bool missing = false, binary32 = false;
    int fail_rank = -1, memory_rank = -1;
    for (int i = 6; i < argc; ++i) {
      if (std::strcmp(argv[i], "--missing") == 0) missing = true;
      if (std::strcmp(argv[i], "--binary32") == 0) binary32 = true;
      if (std::strcmp(argv[i], "--fail-rank") == 0 && i + 1 < argc)
        fail_rank = std::atoi(argv[++i]);
      if (std::strcmp(argv[i], "--memory-rank") == 0 && i + 1 < argc)
        memory_rank = std::atoi(argv[++i]);
    }
    if (world.rank() == memory_rank) {
      const rlim_t limit = mapped_bytes() + (rlim_t{8} << 20);
      const rlimit r{limit, limit};
      setrlimit(RLIMIT_AS, &r);
    }

    LatticeSeries whole;
    if (world.rank() == 0) {
      whole = testing::probe_series(
          rows, columns, times, missing,
          binary32 ? LatticeSeries::ValueType::BINARY32 : LatticeSeries::ValueType::BINARY64);
    }
    try {
      const ScatteredBands s =
          scatter_bands(world, world.rank() == 0 ? &whole : nullptr, block_rows, halo);
      const Band& band = s.band;
      const RowRange blocks = s.layout.blocks_of(world.rank());
      std::vector<double> mine;
      std::string cause;
      try {
        if (world.rank() == fail_rank)
          throw std::runtime_error("cannot read its band (made to fail)");
        const LatticeSeries& x = band.series;
        for (int b = blocks.first; b < blocks.end; ++b) {
          const RowRange r = s.layout.block(b);
          for (int t = 1; t <= times; ++t) {
            double sum = 0.0;
            for (int row = r.first; row < r.end; ++row) {
              for (int c = 1; c <= columns; ++c) {
                if (!x.present(t, band.series_row(row), c)) continue;
                double around = 0.0;
                for (int h = 1; h <= halo; ++h) {
                  for (const int other : {row - h, row + h}) {
                    if (other < 0 || other >= rows) continue;
                    if (x.present(t, band.series_row(other), c))
                      around += x.value(t, band.series_row(other), c);
                  }
                }
                sum += x.value(t, band.series_row(row), c) * around;
              }
            }
            mine.push_back(sum);
          }
        }
      } catch (const std::exception& e) {
        cause = cause_of(e);
      }
      const RankFailure failure = world.agree(cause);
      if (failure.failed()) throw DistributedFailure(failure);
      const std::vector<double> all =
          gather_block_sums(world, s.layout, static_cast<std::size_t>(times), mine);
      if (world.rank() == 0) {
        std::printf("blocks %d\n", s.layout.blocks());
        for (int t = 0; t < times; ++t) {
          double total = 0.0;
          for (int b = 0; b < s.layout.blocks(); ++b)
            total += all[static_cast<std::size_t>(b) * times + t];
          std::printf("%a\n", total);
        }
      }
    } catch (const DistributedFailure& e) {
      if (world.rank() == 0) std::fprintf(stderr, "%s\n", rank_failure_line(e.failure).c_str());
      world.finalize();
      return 1;
    }
  } catch (const MpiFailure& e) {
    std::fprintf(stderr, "mpi_bands_probe: %s\n", e.what());
    return 1;
  }
  return 0;
}
