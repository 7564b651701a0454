// For the fuzz targets: the program's stops (run-time errors, the end of the
// keyboard's input, the end of the program) throw instead of ending the
// process, so that one process can try many inputs. Every other part of the
// readers is the program's own code.
#include "fuzz_stops.h"

#include "base/runtime_error.h"

namespace varnock {

void attach_program(ProgramBase*) noexcept {}
void install_fault_traps() {}
void run_time_error(int number, std::string_view) {
  throw FuzzStop{number};
}
void end_program(int status) {
  throw FuzzStop{status};
}
void end_of_input() {
  throw FuzzStop{1};
}
void stop_program(std::string_view) {
  throw FuzzStop{1};
}
ProcedureScope::ProcedureScope(const char*) noexcept : outer_(nullptr) {}
ProcedureScope::~ProcedureScope() = default;
const char* current_procedure() noexcept {
  return "";
}

}  // namespace varnock
