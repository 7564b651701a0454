// Test support: runs the edition's built executable (VARNOCK_BINARY) in a
// directory with a scripted standard input, with a time limit.
#pragma once

#include <string>
#include <vector>

namespace varnock::testing {

struct RunResult {
  int status = -1;     // exit status, or 128 + signal number, or -1 on timeout
  std::string output;  // standard output
  std::string errors;  // standard error
};

// `binary` defaults to the edition's own executable; `arguments` follow the
// program name.
RunResult run_program_in(const std::string& directory, const std::string& input,
                         int timeout_seconds = 60, const char* binary = VARNOCK_BINARY,
                         const std::vector<std::string>& arguments = {});

}  // namespace varnock::testing
