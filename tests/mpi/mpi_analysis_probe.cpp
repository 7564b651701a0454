// A test program under mpirun: the binary64 analysis of a seeded case (see
// analysis_case.h) spread over the ranks: rank 0 sends each rank its band,
// and the ranks transform, difference and sum their bands. Rank 0 prints
// every value the analysis writes with its exact bits; the other ranks serve
// rank 0's passes.
//
//   mpi_analysis_probe ROWS COLUMNS TIMES PATTERN L K WEIGHTS THREADS
//                      [--missing] [--barriers] [--temporal-diff] [--spatial-diff]
//                      [--time-centring] [--transform CODE]
//                      [--memory-rank R]
//
// --memory-rank R: rank R limits its address space to what it uses plus
// 8 MiB, so that it cannot hold its band; the run ends with that rank's line
// and status 1.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "mpi/analysis_case.h"
#include "mpi/mapped_bytes.h"
#include "run/mpi_batch_run.h"
#include "run/mpi_series_passes.h"
#include "run/mpi_world.h"

namespace {

using varnock::testing::mapped_bytes;

}  // namespace

int main(int argc, char** argv) {
  using namespace varnock;
  try {
    MpiWorld world(&argc, &argv);
    std::vector<std::string> rest;
    const testing::AnalysisCase c = testing::case_of(argc - 1, argv + 1, rest);
    for (std::size_t i = 0; i + 1 < rest.size(); ++i) {
      if (rest[i] == "--memory-rank" && std::atoi(rest[i + 1].c_str()) == world.rank()) {
        const rlim_t limit = mapped_bytes() + (rlim_t{8} << 20);
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_AS, &r);
      }
    }
    if (world.rank() != 0) serve_rank_zero(world);
    end_other_ranks_at_exit(world);
    const Binary64Run run = testing::case_run(c);
    const MpiSeriesDistribution distribution(world);
    const std::unique_ptr<SeriesPasses> passes = distribution.distribute(
        std::make_shared<const LatticeSeries>(testing::case_series(c)), run.design,
        run.spatial_diff);
    testing::PrintedTables printed;
    TableWriter tables;
    tables.add(printed);
    binary64_analysis(*passes, run, tables);
    std::fputs(printed.text.c_str(), stdout);
    std::exit(0);
  } catch (const MpiFailure& e) {
    std::fprintf(stderr, "mpi_analysis_probe: %s\n", e.what());
    return 1;
  }
}
