// Figure models from a CSV of the results: one row per number, in the columns
// run, analysis, time, temporal_lag, spatial_lag, statistic, value (found by
// the names of the header row, in any order; further columns are ignored), with
// the quoting of RFC 4180 and empty fields where a column does not apply.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "report/figure_model.h"

namespace varnock {

class CsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One record of RFC 4180 text: fields separated by commas, a field in double
// quotes may hold commas, line ends and doubled quotes; a record ends at LF or
// CR LF outside quotes. False at the end of the input. Throws CsvError on a
// quote inside an unquoted field or an unterminated quoted field.
bool read_csv_record(std::istream& in, std::vector<std::string>& fields);

// The models of the runs in `in`, one per run of the purely spatial or the
// space-time analysis, in the order of their first rows; `source` names the CSV
// in their captions. The aspatial rows give the number of analysed times, so
// that a time without rows of the purely spatial analysis counts as one without
// variation. The models carry no lattices.
// Throws CsvError, naming the line, on a missing column, a malformed number or
// an unknown analysis; the file's reader also when the file cannot be read.
std::vector<FigureModel> read_csv_figures(std::istream& in, const std::string& source);
std::vector<FigureModel> read_csv_figures_file(const std::string& path);

}  // namespace varnock
