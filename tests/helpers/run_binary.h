// Test support: runs the edition's built executable (VARNOCK_BINARY) in a
// directory with a scripted standard input, with a time limit.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace varnock::testing {

struct RunResult {
  int status = -1;     // exit status, or 128 + signal number, or -1 on timeout
  std::string output;  // standard output
  std::string errors;  // standard error
};

// `binary` defaults to the edition's own executable; `arguments` follow the
// program name. `in_child`, when given, runs in the program's process just
// before the program starts (limits, signals).
RunResult run_program_in(const std::string& directory, const std::string& input,
                         int timeout_seconds = 60, const char* binary = VARNOCK_BINARY,
                         const std::vector<std::string>& arguments = {},
                         const std::function<void()>& in_child = {});

// The answers of a program's first run with the edition's defaults on a data
// matrix file of 15 x 5 values at 9 times, after the start-up questions, up to
// and including Enter at "End of Run": the listing answered "n", Enter at
// "<Enter> to view results", at the banner's, the run summary's and the
// statistics table's pauses, at the analysis' pauses (purely spatial over 9
// times: 9 and the closing one; compact edition, space-time: 3 and one) and at
// "End of Run". "Another run? (Y/N)" is left to the caller.
std::string answers_of_a_first_default_run();

}  // namespace varnock::testing
