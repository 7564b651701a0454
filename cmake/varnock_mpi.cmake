# varnock-mpi and its tests (included when VARNOCK_MPI is on).
find_package(MPI REQUIRED COMPONENTS CXX)
file(GLOB MPI_DRIVER_SOURCES CONFIGURE_DEPENDS src/run/mpi_*.cpp)
list(FILTER MPI_DRIVER_SOURCES EXCLUDE REGEX "_test\\.cpp$")

add_library(varnock_mpi_driver STATIC ${MPI_DRIVER_SOURCES})
target_link_libraries(varnock_mpi_driver PUBLIC varnock_app MPI::MPI_CXX)
target_compile_definitions(varnock_mpi_driver PRIVATE VARNOCK_VERSION="${PROJECT_VERSION}")

add_executable(varnock-mpi src/app/varnock_mpi_main.cpp)
target_link_libraries(varnock-mpi PRIVATE varnock_mpi_driver)

# A test program under mpirun: the bands and the block sums of a seeded
# lattice series (tests/mpi_runs_console_test.cpp starts it).
add_executable(mpi_bands_probe tests/mpi/mpi_bands_probe.cpp)
target_include_directories(mpi_bands_probe PRIVATE tests)
target_link_libraries(mpi_bands_probe PRIVATE varnock_mpi_driver)

target_compile_definitions(varnock_tests PRIVATE
  VARNOCK_MPI_BINARY="$<TARGET_FILE:varnock-mpi>"
  VARNOCK_MPI_PROBE="$<TARGET_FILE:mpi_bands_probe>"
  VARNOCK_MPIEXEC="${MPIEXEC_EXECUTABLE}")
add_dependencies(varnock_tests varnock-mpi mpi_bands_probe)

# The binary64 analysis with its gram pass over the ranks (the same test).
add_executable(mpi_analysis_probe tests/mpi/mpi_analysis_probe.cpp)
target_include_directories(mpi_analysis_probe PRIVATE tests)
target_link_libraries(mpi_analysis_probe PRIVATE varnock_mpi_driver)
target_compile_definitions(varnock_tests PRIVATE
  VARNOCK_MPI_ANALYSIS_PROBE="$<TARGET_FILE:mpi_analysis_probe>")
add_dependencies(varnock_tests mpi_analysis_probe)
