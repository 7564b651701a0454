// Run-time errors and the end of the program. Every way out finishes the
// outputs (base/output_file.h): the results file keeps what it holds, every
// other version in progress is abandoned.
//
// A run-time error ends the program at once: the results file is flushed (every
// line written before the fault stays in it), the edition's report is shown on
// the console, and the process exits with the error number as its status.
// Numbers: 2 file not found, 100 scratch record missing, 106 invalid numeric
// format, 200 division by zero, 205 floating-point overflow, 207 invalid
// floating-point operation, otherwise the system's error number.
#pragma once

#include <string_view>

namespace varnock {

struct ProgramBase;

// The program whose results file and console the error routines use.
void attach_program(ProgramBase* p) noexcept;

// Unmasks division by zero, invalid operation and overflow, and maps the
// hardware fault to 200, 207 or 205. Also puts the terminal back when a signal
// ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS,
// SIGILL), and sets a key read's modes again when the program is continued after
// a stop. A signal that was ignored when the program started stays ignored.
void install_fault_traps();

// Masks the floating-point traps while code that is not ours runs (a
// library's drawing, which may divide by zero or overflow on purpose and
// handle the result itself); on leaving the scope the flags it raised are
// cleared and the traps that were on are on again.
class MaskedFaultTraps {
 public:
  MaskedFaultTraps() noexcept;
  ~MaskedFaultTraps();
  MaskedFaultTraps(const MaskedFaultTraps&) = delete;
  MaskedFaultTraps& operator=(const MaskedFaultTraps&) = delete;

 private:
  int enabled_;
};

[[noreturn]] void run_time_error(int number, std::string_view details);

// Ends the program normally: closes the results file, lets the console finish.
[[noreturn]] void end_program(int status);

// The keyboard's input ended where an answer was awaited.
[[noreturn]] void end_of_input();

// Ends the program with exit status `status` and `message` as a line on
// standard error, after the terminal is put back: a stop that is no run-time
// error and leaves every file as it is (the results file is not opened yet,
// every output's version in progress is abandoned).
[[noreturn]] void stop_program(std::string_view message, int status);

// Names the procedure that is running, for the lines of the fault report that
// locate the fault. Scopes nest; the innermost names the fault's place.
class ProcedureScope {
 public:
  explicit ProcedureScope(const char* name) noexcept;
  ~ProcedureScope();
  ProcedureScope(const ProcedureScope&) = delete;
  ProcedureScope& operator=(const ProcedureScope&) = delete;

 private:
  const char* outer_;
};

// The name of the procedure that is running ("" outside any).
const char* current_procedure() noexcept;

}  // namespace varnock
