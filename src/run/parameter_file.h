// The parameter file of a batch run: TOML, one key per parameter, named as
// the options are ("rows", "spatial-lag", "temporal-diff", ...), and "data"
// for the data matrix file. Values: whole numbers and reals as TOML numbers
// (or strings), words as strings, typed weights and barrier strengths as
// arrays of numbers (or as a string of values separated by commas), the
// differencing switches as true or false. The output options (--results,
// --append, --csv, --echo) are not parameters: they stay on the command line.
//
// A number is taken as it is spelled in the file, and read as the keyboard
// reads it, so that a run from the file and a run from the same text typed on
// the command line or in the dialogue hold the same reals.
#pragma once

#include <string>

#include "run/batch_parameters.h"

namespace varnock {

// Throws BatchInputError: a file that cannot be read, a TOML syntax error, an
// unknown key, a value of the wrong kind.
GivenParameters read_parameter_file(const std::string& path);

// The file that repeats a run: every parameter of `resolved`, in the order of
// the dialogue, then the data matrix file.
std::string parameter_file_text(const GivenParameters& resolved);

// Throws BatchInputError when the file cannot be written.
void write_parameter_file(const std::string& path, const std::string& text);

}  // namespace varnock
