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

#include "base/output_file.h"
#include "run/batch_parameters.h"

namespace varnock {

// Throws BatchInputError: a file that cannot be read, one of more than 64 MiB
// or with a line of more than 4096 characters, a TOML syntax error, an
// unknown key, a value of the wrong kind (a list for a key that takes one
// value; a list of more than 32768 values). A text that is not UTF-8 is
// given as the table of its bytes: data = { bytes = "6361 66e9" }, as
// parameter_file_text writes it.
GivenParameters read_parameter_file(const std::string& path);

// The file that repeats a run: every parameter of `resolved`, in the order of
// the dialogue, then the data matrix file.
std::string parameter_file_text(const GivenParameters& resolved);

// Writes `text` as a new version of the claimed output (base/output_file.h):
// the file is whole or as it was. Throws BatchInputError (EXIT_CANNOT_WRITE,
// with the system's reason) when it cannot be written.
void write_parameter_file(OutputFile& output, const std::string& text);

}  // namespace varnock
