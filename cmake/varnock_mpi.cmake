# varnock-mpi (included when VARNOCK_MPI is on).
find_package(MPI REQUIRED COMPONENTS CXX)
file(GLOB MPI_DRIVER_SOURCES CONFIGURE_DEPENDS src/run/mpi_*.cpp)
list(FILTER MPI_DRIVER_SOURCES EXCLUDE REGEX "_test\\.cpp$")

add_library(varnock_mpi_driver STATIC ${MPI_DRIVER_SOURCES})
target_link_libraries(varnock_mpi_driver PUBLIC varnock_app MPI::MPI_CXX)
target_compile_definitions(varnock_mpi_driver PRIVATE VARNOCK_VERSION="${PROJECT_VERSION}")

add_executable(varnock-mpi src/app/varnock_mpi_main.cpp)
target_link_libraries(varnock-mpi PRIVATE varnock_mpi_driver)
# The figures and GDAL modules take the program's symbols, as varnock's do.
set_target_properties(varnock-mpi PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(varnock-mpi varnock_figures varnock_gdal)
install(TARGETS varnock-mpi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
