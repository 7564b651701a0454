// The data of a batch run, read before anything is touched: a data matrix
// file, a table (long or wide CSV) or rasters, each made into the one lattice
// series; and the checks of the data against the run's parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/parameters.h"
#include "data/data_matrix_scan.h"
#include "data/lattice_series.h"
#include "data/raster_file.h"
#include "data/table_file.h"
#include "run/batch_parameters.h"

namespace varnock {

struct BatchInput {
  enum class Kind { DATA_MATRIX, TABLE, RASTER } kind = Kind::DATA_MATRIX;
  std::vector<std::string> files;  // as given, in order
  // DATA_MATRIX: the scan of the file (its series is made once the lattice's
  // sizes are known); TABLE: the table, its series moved to `series`.
  DataMatrixScan scan;
  TableData table;
  RasterData raster;  // RASTER: the files and bands of the times, the cell size; its series moved
  std::shared_ptr<LatticeSeries> series;
  std::vector<std::string> time_labels;  // dates or column headers, where the input has them
};

// Reads the input that DATA names, after its kind: several files, or --band or
// --variable, are rasters; a text whose header names row and col is a table;
// a text of numbers (and the --missing token) is a data matrix file; anything
// else GDAL reads is a raster. Throws BatchInputError. `r` holds the resolved
// parameters (sizes where given, value, missing, band, variable).
BatchInput read_batch_input(const GivenParameters& r);

// The sizes a table or a raster gives, for the rows, columns and times not
// given, as DATA_MATRIX's layout gives them; `taken` lists them as options.
void take_input_dimensions(GivenParameters& r, const BatchInput& input, std::string& taken);

// The series of a data matrix file whose values the reading takes exactly
// (rows x columns x times of them, in the file's order).
void make_data_matrix_series(BatchInput& input, int rows, int columns, int times);

// "\"f.csv\", line 12, column 4 (value)": where the series' cell i stands.
std::string input_place(const BatchInput& input, std::size_t i);

// Refuses data that the run's transformation cannot take, naming the first
// value outside its domain, its place, the domain and a remedy.
void check_transformation_domain(const BatchInput& input, const ParameterSet& p);

}  // namespace varnock
