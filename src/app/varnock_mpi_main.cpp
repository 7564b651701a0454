// varnock-mpi: the batch analysis over the ranks of an MPI job (mpirun, srun).
#include <cstdio>

#include "run/mpi_batch_run.h"
#include "run/mpi_world.h"

int main(int argc, char** argv) {
  using namespace varnock;
  try {
    MpiWorld world(&argc, &argv);
    start_mpi_program(world, argc, argv);
  } catch (const MpiFailure& e) {
    std::fprintf(stderr, "varnock-mpi: %s\n", e.what());
    return 1;
  }
}
