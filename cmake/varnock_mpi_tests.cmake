# The test programs under mpirun and the tests that start them (included when
# VARNOCK_MPI and VARNOCK_TESTS are on).

# The bands and the block sums of a seeded lattice series.
add_executable(mpi_bands_probe tests/mpi/mpi_bands_probe.cpp)
target_include_directories(mpi_bands_probe PRIVATE tests)
target_link_libraries(mpi_bands_probe PRIVATE varnock_mpi_driver)

# The binary64 analysis with its gram pass over the ranks.
add_executable(mpi_analysis_probe tests/mpi/mpi_analysis_probe.cpp)
target_include_directories(mpi_analysis_probe PRIVATE tests)
target_link_libraries(mpi_analysis_probe PRIVATE varnock_mpi_driver)

# tests/mpi_runs_console_test.cpp starts them, and varnock-mpi.
target_compile_definitions(varnock_tests PRIVATE
  VARNOCK_MPI_BINARY="$<TARGET_FILE:varnock-mpi>"
  VARNOCK_MPI_PROBE="$<TARGET_FILE:mpi_bands_probe>"
  VARNOCK_MPI_ANALYSIS_PROBE="$<TARGET_FILE:mpi_analysis_probe>"
  VARNOCK_MPIEXEC="${MPIEXEC_EXECUTABLE}")
add_dependencies(varnock_tests varnock-mpi mpi_bands_probe mpi_analysis_probe)

# The scaling benchmark of the analysis over the ranks (Google Benchmark on
# rank 0): mpirun -n N build-mpi/bench_mpi_analysis.
add_executable(bench_mpi_analysis bench/bench_mpi_analysis.cpp)
target_link_libraries(bench_mpi_analysis PRIVATE varnock_mpi_driver benchmark::benchmark GDAL::GDAL)
set_target_properties(bench_mpi_analysis PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(bench_mpi_analysis varnock_gdal)
