#include "run/mpi_batch_run.h"

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/output_file.h"
#include "base/parameters.h"
#include "run/batch_run.h"
#include "run/command_line.h"
#include "run/initialize.h"
#include "run/mpi_bands.h"
#include "run/mpi_gram_pass.h"
#include "run/mpi_series_passes.h"

namespace varnock {
namespace {

constexpr const char* NAME = "varnock-mpi";

// Rank 0's last act, on every way out through exit(): the other ranks are told
// the status to end with, and MPI is finished. A run-time error ends rank 0 at
// once (with its number as the status), and mpirun then ends the other ranks.
void end_the_other_ranks(int status, void* argument) {
  auto* world = static_cast<MpiWorld*>(argument);
  // MPI's own arithmetic is no business of the program's fault traps.
  fedisableexcept(FE_ALL_EXCEPT);
  try {
    MpiCommand end;
    end.kind = MpiCommand::END;
    end.status = status;
    world->send_command(end);
  } catch (const MpiFailure& e) {
    std::fprintf(stderr, "%s: rank 0: %s\n", NAME, e.what());
  }
  world->finalize();
}

}  // namespace

void serve_rank_zero(MpiWorld& world) {
  for (;;) {
    MpiCommand command;
    try {
      command = world.wait_command();
      if (command.kind == MpiCommand::BLOCK_SUMS) {
        serve_gram_pass(world);
        continue;
      }
      if (serve_series_command(world, command)) continue;
    } catch (const DistributedFailure&) {
      // Rank 0 names the failed rank and ends the run.
      continue;
    } catch (const MpiFailure& e) {
      std::fprintf(stderr, "%s\n", rank_failure_line({world.rank(), e.what()}).c_str());
      std::exit(1);
    }
    if (command.kind == MpiCommand::END) {
      world.finalize();
      std::exit(static_cast<int>(command.status));
    }
    std::fprintf(stderr, "%s\n",
                 rank_failure_line({world.rank(), "a command it does not know (" +
                                                      std::to_string(command.kind) + ")"})
                     .c_str());
    world.finalize();
    std::exit(1);
  }
}

namespace {

const char* const USAGE =
    "varnock-mpi: the batch analysis over MPI ranks, started by mpirun or srun:\n"
    "  mpirun -n N varnock-mpi run [OPTIONS] DATA   the options of varnock run\n"
    "  varnock-mpi run --help                       those options\n"
    "  varnock-mpi --version\n"
    "Rank 0 reads the data and writes every output; the interactive program and the\n"
    "plot command are varnock's.\n";

[[noreturn]] void lead(MpiWorld& world, int argc, char** argv) {
  end_other_ranks_at_exit(world);
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::fputs(USAGE, stdout);
    std::exit(0);
  }
  if (first == "--version") {
    std::printf("%s %s\n", NAME, VARNOCK_VERSION);
    std::exit(0);
  }
  if (first != "run") {
    std::fprintf(stderr,
                 "%s: only batch runs are distributed: give \"run\" and the options of "
                 "varnock run (%s --help)\n",
                 NAME, NAME);
    std::exit(2);
  }
  ParameterSet defaults;
  INITIALIZE(defaults);
  const CommandLine command = parse_command_line(argc, argv, defaults);
  if (command.mode != CommandLine::BATCH) std::exit(command.status);
  // A binary64 run's series and sums spread over the ranks; a classic run
  // (within the classic limits) is rank 0's alone.
  static const MpiSeriesDistribution distribution(world);
  run_batch(command, &distribution);
}

}  // namespace

void end_other_ranks_at_exit(MpiWorld& world) {
  on_exit(end_the_other_ranks, &world);
}

void end_failed_run(const RankFailure& failure) {
  abandon_outputs();
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", rank_failure_line(failure).c_str());
  std::exit(1);
}

std::string rank_failure_line(const RankFailure& failure) {
  return std::string(NAME) + ": rank " + std::to_string(failure.rank) + ": " + failure.cause;
}

void start_mpi_program(MpiWorld& world, int argc, char** argv) {
  if (world.rank() == 0) lead(world, argc, argv);
  serve_rank_zero(world);
}

}  // namespace varnock
