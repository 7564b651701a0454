// varnockw, the compact edition: a text window on a terminal, the stream
// console when standard input or output is not a terminal. A batch run
// (`varnockw run ...`) opens no window.
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/text_window.h"
#include "run/batch_run.h"
#include "run/command_line.h"
#include "run/initialize.h"
#include "run/plot_command.h"
#include "run/program.h"
#include "run/run_driver.h"
#include "base/runtime_error.h"
#include "base/stream_console.h"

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
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    char path[PATH_MAX];
    std::string full = realpath("/proc/self/exe", path) != nullptr ? path : argv[0];
    console = std::make_unique<TextWindow>(full);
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
