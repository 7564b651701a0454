#include "base/runtime_error.h"

#include <cfenv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <ucontext.h>
#include <unistd.h>

#include "base/profile.h"
#include "base/console.h"
#include "base/file_system.h"
#include "base/output_file.h"
#include "base/program_base.h"

extern "C" char __executable_start;  // the program's load address (GNU linker)

namespace varnock {
namespace {

ProgramBase* g_program = nullptr;
// The console the signal handlers put back: the attached program's, kept also
// while the program ends (a signal may come while a report waits for Enter).
Console* volatile g_console = nullptr;
const char* g_procedure = "";

std::uintptr_t relative(const void* address) {
  return reinterpret_cast<std::uintptr_t>(address) -
         reinterpret_cast<std::uintptr_t>(&__executable_start);
}

// Flushes the results file, shows the report and ends the process. The results
// file keeps every line written before; a partly written line is ended.
[[noreturn]] void report_and_exit(int number, std::uintptr_t place, std::string_view details) {
  std::string where = details.empty() ? std::string() : std::string(details);
  if (*g_procedure != '\0') {
    if (!where.empty()) where += '\n';
    where += "in ";
    where += g_procedure;
  }
  std::string report = edition::runtime_error_report(number, place, where);
  if (g_program != nullptr) {
    ProgramBase& p = *g_program;
    ProgramBase* program = g_program;
    g_program = nullptr;  // a failure while closing must not report again
    p.FILOUT.end_after_fault();
    program->console->show_runtime_error(report);
    program->console->restore_terminal();
  } else {
    std::fwrite(report.data(), 1, report.size(), stdout);
  }
  std::fflush(stdout);
  finish_outputs();
  remove_private_directory();
  _exit(number & 0xFF);
}

void on_fpe(int, siginfo_t* info, void* context) {
  int number = 207;
  switch (info->si_code) {
    case FPE_FLTDIV:
      number = 200;
      break;
    case FPE_INTDIV:
      number = 200;
      break;
    case FPE_FLTOVF:
      number = 205;
      break;
    default:
      number = 207;
      break;
  }
  // Clear the x87 and SSE state so the report's own arithmetic runs clean.
  asm volatile("fnclex");
  std::feclearexcept(FE_ALL_EXCEPT);
  fedisableexcept(FE_ALL_EXCEPT);
  // The program's arithmetic is the x87 unit's (see REAL), so this is x86-64:
  // the faulting instruction's address is the saved instruction pointer.
  const std::uintptr_t place = relative(
      reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]));
  const char* what = number == 200   ? "division by zero"
                     : number == 205 ? "floating-point overflow"
                                     : "invalid floating-point operation";
  report_and_exit(number, place, what);
}

// Signals that end the program (an interrupt, a termination, a hang-up, a quit,
// a file grown past the shell's file-size limit) and signals of a crash (an
// abort, a stray pointer, an illegal instruction): the terminal is put back,
// the outputs' temporaries are removed, and the signal takes the course it had
// before the program's handler: its default action, or the report of a
// sanitizer.
constexpr int ENDING_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ,
                                  SIGABRT, SIGSEGV, SIGBUS, SIGILL};
struct sigaction g_previous[std::size(ENDING_SIGNALS)];

void on_ending_signal(int signal_number, siginfo_t* info, void*) {
  if (g_console != nullptr) g_console->restore_terminal_from_signal();
  finish_outputs_from_signal();
  for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
    if (ENDING_SIGNALS[i] == signal_number) sigaction(signal_number, &g_previous[i], nullptr);
  }
  // A faulting instruction faults again when the handler returns; a signal that
  // was sent (kill, abort, the terminal's keys) is sent again, and arrives when
  // the handler has returned.
  const bool fault =
      info != nullptr && info->si_code > 0 &&
      (signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGILL);
  remove_private_directory();
  if (!fault) raise(signal_number);
}

void on_continue(int) {
  if (g_console != nullptr) g_console->continued_from_signal();
}

// Whether the program was started with the signal ignored (nohup, a job in the
// background): such a signal stays ignored.
bool ignored_at_start(int signal_number) {
  struct sigaction current {};
  sigaction(signal_number, nullptr, &current);
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void attach_program(ProgramBase* p) noexcept {
  g_program = p;
  g_console = p != nullptr ? p->console : nullptr;
}

MaskedFaultTraps::MaskedFaultTraps() noexcept : enabled_(fegetexcept()) {
  fedisableexcept(FE_ALL_EXCEPT);
}

MaskedFaultTraps::~MaskedFaultTraps() {
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(enabled_);
}

void install_fault_traps() {
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
  struct sigaction action {};
  action.sa_sigaction = on_fpe;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  struct sigaction ending {};
  ending.sa_sigaction = on_ending_signal;
  ending.sa_flags = SA_SIGINFO;
  sigemptyset(&ending.sa_mask);
  for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
    if (ignored_at_start(ENDING_SIGNALS[i])) continue;
    sigaction(ENDING_SIGNALS[i], &ending, &g_previous[i]);
  }
  if (!ignored_at_start(SIGCONT)) {
    struct sigaction continued {};
    continued.sa_handler = on_continue;
    continued.sa_flags = SA_RESTART;
    sigemptyset(&continued.sa_mask);
    sigaction(SIGCONT, &continued, nullptr);
  }
}

void run_time_error(int number, std::string_view details) {
  report_and_exit(number, relative(__builtin_return_address(0)), details);
}

void end_program(int status) {
  if (g_program != nullptr) {
    ProgramBase* p = g_program;
    p->close_files();
    p->console->finish();
    p->console->restore_terminal();
    g_program = nullptr;
  }
  std::fflush(stdout);
  finish_outputs();
  remove_private_directory();
  std::exit(status);
}

void end_of_input() {
  // The terminal is put back first, so that the message stays readable.
  if (g_program != nullptr) {
    ProgramBase* p = g_program;
    g_program = nullptr;
    p->FILOUT.close();
    p->console->restore_terminal();
  }
  std::fprintf(stderr, "\n%s: the input ended where an answer was awaited; the program stops.\n",
               edition::PROGRAM_NAME);
  std::fflush(stdout);
  finish_outputs();
  remove_private_directory();
  std::exit(1);
}

void stop_program(std::string_view message, int status) {
  if (g_program != nullptr) {
    ProgramBase* p = g_program;
    g_program = nullptr;
    p->console->restore_terminal();
  }
  std::fflush(stdout);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  finish_outputs();
  remove_private_directory();
  std::exit(status);
}

ProcedureScope::ProcedureScope(const char* name) noexcept : outer_(g_procedure) {
  g_procedure = name;
}
ProcedureScope::~ProcedureScope() {
  g_procedure = outer_;
}

const char* current_procedure() noexcept {
  return g_procedure;
}

}  // namespace varnock
