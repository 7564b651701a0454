// The data of a batch run, read before anything is touched: a data matrix
// file, a table (long or wide CSV) or rasters, each made into the one lattice
// series; and the checks of the data against the run's parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/parameters.h"
#include "data/analysis_range.h"
#include "data/lattice_series.h"
#include "data/raster_file.h"
#include "data/table_file.h"
#include "run/batch_parameters.h"

namespace varnock {

struct BatchInput {
  enum class Kind { DATA_MATRIX, TABLE, RASTER } kind = Kind::DATA_MATRIX;
  std::vector<std::string> files;  // as given, in order
  // TABLE: the table, its series moved to `series`. A data matrix file is
  // read by the batch checks themselves, once its kind is known.
  TableData table;
  RasterData raster;  // RASTER: the files and bands of the times, the cell size; its series moved
  std::shared_ptr<LatticeSeries> series;
  // RASTER read in windows by the ranks of a distributed run: `series` is
  // null and `raster` holds the lattice's shape, files and bands.
  bool windowed = false;
  RasterOptions options;  // RASTER: the bands and variable asked for
  std::vector<std::string> time_labels;  // dates or column headers, where the input has them
};

// Reads the input that DATA names, after its kind: several files, or --band or
// --variable, are rasters; a text whose header names row and col is a table;
// a binary file, or a text that opens with no number, that GDAL reads is a
// raster; anything else is a data matrix file, left to the caller to read. Throws BatchInputError. `r` holds the resolved
// parameters (sizes where given, value, missing, band, variable). With
// `raster_windows`, rasters beyond the classic lattice are only opened and
// checked here (windowed), their values left to the ranks' windows.
BatchInput read_batch_input(const GivenParameters& r, bool raster_windows = false);

// The sizes a table or a raster gives, for the rows, columns and times not
// given, as DATA_MATRIX's layout gives them; `taken` lists them as options.
void take_input_dimensions(GivenParameters& r, const BatchInput& input, std::string& taken);

// "\"f.csv\", line 12, column 4 (value)": where cell i of a table's or the
// rasters' series stands.
std::string input_place(const BatchInput& input, std::size_t i);

// Refuses data that the run's transformation cannot take, naming the first
// value outside its domain, its place (`place` of its index), the domain and
// a remedy.
void check_transformation_domain(const LatticeSeries& series, const ParameterSet& p,
                                 const std::function<std::string(std::size_t)>& place);

// The problem of a value x outside the run's transformation's domain: the
// domain and the remedy, which names `larger_asymptote` where that serves
// every value (logistic and monomolecular forms with x above the asymptote:
// larger_asymptote_may_serve).
std::string transformation_domain_problem(const ParameterSet& p, double x,
                                          std::optional<double> larger_asymptote);
bool larger_asymptote_may_serve(const ParameterSet& p, double x);

// Refuses data whose analysis would stop with a floating-point fault that the
// values show in advance: sums of squares and products beyond the largest
// number of the run's reals (the edition's REAL for a classic run, binary64
// for the binary64 analysis), named at the value of the largest magnitude; and,
// for a classic space-time analysis, analysed values that cannot vary or that
// repeat from time to time in every cell (a singular correlation matrix),
// named at the data file `data`. `weight` is the largest factor of a neighbour's
// value in a neighbour sum (lag weight times barrier strengths, at least 1).
// The problem of sums of squares of at most `bound` (analysis_sum_bound) in
// the arithmetic of the run, named at `value`; "" when they stay within it.
std::string analysis_range_problem(double value, long double bound, bool binary64);
// What check_analysis_range takes of the run's parameters.
AnalysedValues analysed_values_of(const ParameterSet& p, long double weight);

// The values are looked through on up to `threads` threads.
void check_analysis_range(const LatticeSeries& series, const ParameterSet& p, long double weight,
                          bool binary64, const std::string& data,
                          const std::function<std::string(std::size_t)>& place, int threads = 1);

}  // namespace varnock
