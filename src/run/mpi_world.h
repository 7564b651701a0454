// The processes of a distributed run (Open MPI) as the MPI driver sees them:
// rank 0 leads (it reads the input, runs the analysis and writes every
// output); the other ranks serve it, each with its band of rows, and do only
// what rank 0's commands ask. Every MPI call's failure becomes an MpiFailure
// with MPI's own text; MPI never aborts the job by itself.
#pragma once

#include <mpi.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace varnock {

struct MpiFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What rank 0 asks of the other ranks. END carries the exit status that the
// whole run ends with; the other kinds belong to the distributed analysis.
struct MpiCommand {
  enum Kind : std::int64_t {
    END = 0,
    BANDS = 1,
    BLOCK_SUMS = 2,
    SCATTER_SERIES = 3,
    TRANSFORM = 4,
    TIME_SUMS = 5,
    DIFFERENCE = 6,
    BAND_SUMS = 7,
    READ_WINDOWS = 8,
    GATHER_SERIES = 9
  };
  std::int64_t kind = END;
  std::int64_t status = 0;  // END: the exit status
  std::int64_t argument = 0;
};

// A rank's failure as every rank learns it: the lowest failing rank and the
// cause it gave; rank -1 when no rank failed.
struct RankFailure {
  int rank = -1;
  std::string cause;
  bool failed() const { return rank >= 0; }
};

class MpiWorld {
 public:
  // MPI_Init, with MPI's errors returned to the program.
  MpiWorld(int* argc, char*** argv);
  // MPI_Finalize unless finalize() was called.
  ~MpiWorld();
  MpiWorld(const MpiWorld&) = delete;
  MpiWorld& operator=(const MpiWorld&) = delete;

  int rank() const { return rank_; }
  int size() const { return size_; }
  MPI_Comm comm() const { return MPI_COMM_WORLD; }
  void finalize();

  // Collective: each rank gives the cause of its failure in the step just
  // done, or "" when it went well; every rank learns the same RankFailure.
  RankFailure agree(const std::string& my_cause) const;

  // Rank 0: the next command to every other rank.
  void send_command(const MpiCommand& command) const;
  // The other ranks: the next command from rank 0. The wait polls at short
  // intervals instead of spinning, so that a rank that waits while rank 0
  // reads the input leaves its core to others.
  MpiCommand wait_command() const;

 private:
  int rank_ = 0;
  int size_ = 1;
  bool finalized_ = false;
};

// Throws MpiFailure naming `what` and MPI's text when `code` is not
// MPI_SUCCESS.
void check_mpi(int code, const char* what);

}  // namespace varnock
