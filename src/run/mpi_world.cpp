#include "run/mpi_world.h"

#include <ctime>
#include <vector>

namespace varnock {
namespace {

constexpr int COMMAND_TAG = 1;

}  // namespace

void check_mpi(int code, const char* what) {
  if (code == MPI_SUCCESS) return;
  char text[MPI_MAX_ERROR_STRING];
  int length = 0;
  if (MPI_Error_string(code, text, &length) != MPI_SUCCESS) length = 0;
  throw MpiFailure(std::string("MPI: ") + what + ": " +
                   (length > 0 ? std::string(text, static_cast<std::size_t>(length))
                               : "error " + std::to_string(code)));
}

MpiWorld::MpiWorld(int* argc, char*** argv) {
  if (MPI_Init(argc, argv) != MPI_SUCCESS) throw MpiFailure("MPI: the start (MPI_Init) failed");
  check_mpi(MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN),
            "setting the error handler");
  check_mpi(MPI_Comm_rank(MPI_COMM_WORLD, &rank_), "MPI_Comm_rank");
  check_mpi(MPI_Comm_size(MPI_COMM_WORLD, &size_), "MPI_Comm_size");
}

MpiWorld::~MpiWorld() {
  finalize();
}

void MpiWorld::finalize() {
  if (finalized_) return;
  finalized_ = true;
  MPI_Finalize();
}

RankFailure MpiWorld::agree(const std::string& my_cause) const {
  const int mine = my_cause.empty() ? size_ : rank_;
  int lowest = size_;
  check_mpi(MPI_Allreduce(&mine, &lowest, 1, MPI_INT, MPI_MIN, comm()), "agreeing on failures");
  RankFailure failure;
  if (lowest == size_) return failure;
  failure.rank = lowest;
  int length = rank_ == lowest ? static_cast<int>(my_cause.size()) : 0;
  check_mpi(MPI_Bcast(&length, 1, MPI_INT, lowest, comm()), "sending a failure");
  failure.cause = rank_ == lowest ? my_cause : std::string(static_cast<std::size_t>(length), ' ');
  if (length > 0) {
    check_mpi(MPI_Bcast(failure.cause.data(), length, MPI_CHAR, lowest, comm()),
              "sending a failure");
  }
  return failure;
}

void MpiWorld::send_command(const MpiCommand& command) const {
  const std::int64_t words[3] = {command.kind, command.status, command.argument};
  for (int r = 1; r < size_; ++r) {
    check_mpi(MPI_Send(words, 3, MPI_INT64_T, r, COMMAND_TAG, comm()), "sending a command");
  }
}

MpiCommand MpiWorld::wait_command() const {
  std::int64_t words[3] = {};
  MPI_Request request;
  check_mpi(MPI_Irecv(words, 3, MPI_INT64_T, 0, COMMAND_TAG, comm(), &request),
            "receiving a command");
  for (;;) {
    int done = 0;
    check_mpi(MPI_Test(&request, &done, MPI_STATUS_IGNORE), "receiving a command");
    if (done) break;
    const timespec pause{0, 1000000};  // 1 ms
    nanosleep(&pause, nullptr);
  }
  MpiCommand command;
  command.kind = words[0];
  command.status = words[1];
  command.argument = words[2];
  return command;
}

}  // namespace varnock
