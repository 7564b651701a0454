#include "run/batch_console.h"

#include <cerrno>
#include <cstdio>

#include "base/runtime_error.h"

namespace varnock {

void BatchConsole::show_runtime_error(std::string_view report) {
  std::fflush(stdout);
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
}

void BatchConsole::finish() {
  if (std::fflush(stdout) != 0) run_time_error(errno, "in writing to standard output");
}

}  // namespace varnock
