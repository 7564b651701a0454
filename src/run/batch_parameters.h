// The parameters of a batch run as given, before any check: by name, as text,
// with the place they were given at. The command line and the parameter file
// both fill this form; the command line's values override the file's.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnock {

// In the order of the dialogue, then the permutation tests, then the data
// matrix file.
enum class Param {
  ROWS,
  COLUMNS,
  TIMES,
  TITLE,
  PATTERN,
  SPATIAL_LAG,
  TEMPORAL_LAG,
  ASYMPTOTE,
  WEIGHTS,
  TRANSFORM,
  BARRIERS,
  TEMPORAL_DIFF,
  SPATIAL_DIFF,
  PERMUTATIONS,
  SEED,
  NULL_MODEL,
  CENTRE,
  WEIGHT_DEVIATIONS,
  VALUE,     // a table's value column
  MISSING,   // the text of a missing value
  BAND,      // the raster bands that are the times
  VARIABLE,  // the netCDF variable of a raster file
  DATA,
};
inline constexpr int PARAM_COUNT = 23;

// The option name without its dashes, also the key of the parameter file:
// "rows", "spatial-lag", ..., "permutations", "seed", "null", "centre",
// "weight-deviations", "value", "missing", "band", "variable", "data".
const char* param_name(Param param);
std::optional<Param> param_named(std::string_view name);

struct GivenValue {
  // Whole numbers and reals as typed; words; lists with their values separated
  // by commas; the flags "true" or "false".
  std::string text;
  // Where it was given, to name in a message: "--rows" or
  // "\"run.toml\", line 3: rows"; empty when not given.
  std::string where;
  bool given() const { return !where.empty(); }
};

struct GivenParameters {
  std::array<GivenValue, PARAM_COUNT> values;
  GivenValue& operator[](Param p) { return values[static_cast<std::size_t>(p)]; }
  const GivenValue& operator[](Param p) const { return values[static_cast<std::size_t>(p)]; }
};

// The data files of DATA's text: one name, or several (the times of a raster
// series) separated by NUL characters, which no file name holds.
std::vector<std::string> data_files(const std::string& text);
std::string data_text(const std::vector<std::string>& files);

// Each parameter given in `over` replaces the same one of `under`.
GivenParameters overlay(const GivenParameters& under, const GivenParameters& over);

// What a batch run writes, besides the scratch files.
struct BatchOutputs {
  std::string results;      // the results file; empty: standard output
  bool append = false;      // append to the results file (the dialogue's A)
  std::string csv;          // the tidy CSV file; empty: none
  bool echo = false;        // the screen report to standard output as well
  std::string params;       // the parameter file read, if any
  std::string save_params;  // the parameter file to write, if any
  std::string plot;         // the directory of the run's figures; empty: none
  // The directory of the scratch files Temp1 and Temp2, kept there; empty: a
  // private temporary directory removed at the end of the run.
  std::string scratch;
};

// Input a batch run refuses: one line naming the option (or the file and its
// key), the value and what is allowed, without the program's name.
struct BatchInputError {
  std::string message;
  int status = 2;  // the exit status (base/exit_status.h): 2, or 73, 75 for an output
};

}  // namespace varnock
