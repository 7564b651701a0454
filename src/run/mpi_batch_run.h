// varnock-mpi: the batch front end under mpirun or srun. Every rank starts
// here. Rank 0 takes the command line and carries out `run` as `varnock run`
// does (the same checks, the same analysis, every output written by rank 0
// alone); the other ranks serve rank 0's commands until it ends the run, and
// every rank ends with the run's exit status.
//
// Where the work goes: a run within the classic limits is small and is
// carried out by rank 0 alone with the classic analysis, so that its results
// are those of `varnock run` byte for byte. A binary64 run (larger lattices,
// longer lags, missing cells) is rank 0's too, but for its gram pass, the bulk
// of its work, which every rank forms for its band of whole blocks of rows
// (MpiGramPass); rank 0 adds the blocks' sums in block order, so the results
// are again those of `varnock run`.
//
// Faults: a rank that fails in a step of the distributed analysis makes every
// rank learn it; rank 0 writes one line, "varnock-mpi: rank R: CAUSE", and the
// run ends with status 1 on every rank. A rank whose MPI fails writes that
// line itself.
#pragma once

#include "run/mpi_world.h"

namespace varnock {

[[noreturn]] void start_mpi_program(MpiWorld& world, int argc, char** argv);

// Rank 0: from now on every exit() tells the other ranks to end with its
// status, and finishes MPI.
void end_other_ranks_at_exit(MpiWorld& world);

// The other ranks: rank 0's commands (the passes of the distributed analysis)
// until it ends the run; then MPI is finished and the rank exits with the
// run's status.
[[noreturn]] void serve_rank_zero(MpiWorld& world);

// Rank 0, when a rank failed: every output is left as it was (abandoned, the
// results file too), the failed rank's line is written, and the run ends with
// status 1 on every rank.
[[noreturn]] void end_failed_run(const RankFailure& failure);

// The line of a failed rank, without its end of line.
std::string rank_failure_line(const RankFailure& failure);

}  // namespace varnock
