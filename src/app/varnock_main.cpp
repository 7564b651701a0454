// varnock, the console edition.
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "run/batch_run.h"
#include "run/command_line.h"
#include "run/initialize.h"
#include "run/plot_command.h"
#include "run/program.h"
#include "run/run_driver.h"
#include "base/runtime_error.h"
#include "base/stream_console.h"
#include "base/terminal_console.h"

int main(int argc, char** argv) {
  using namespace varnock;
  ParameterSet defaults;
  INITIALIZE(defaults);
  const CommandLine command = parse_command_line(argc, argv, defaults);
  if (command.mode == CommandLine::FINISHED) return command.status;
  if (command.mode == CommandLine::BATCH) run_batch(command);
  if (command.mode == CommandLine::PLOT) {
    return plot_from_csv(command.plot_csv, command.plot_out, stdout, stderr);
  }

  install_fault_traps();
  std::unique_ptr<Console> console;
  if (isatty(STDIN_FILENO)) {
    console = std::make_unique<TerminalConsole>();
  } else {
    console = std::make_unique<StreamConsole>(stdin, stdout);
  }
  auto program = std::make_unique<Program>(*console);
  if (!command.csv.empty()) program->write_csv_to(command.csv);
  program->PLOT_DIR = command.plot;
  // Their p-values go to the CSV file only: the report stays as it is.
  static_cast<PermutationSettings&>(*program) = command.permutations;
  run_program(*program);
}
