#include "run/program_start.h"

#include <cstdio>

#include "base/runtime_error.h"
#include "run/batch_run.h"
#include "run/command_line.h"
#include "run/initialize.h"
#include "run/plot_command.h"
#include "run/program.h"
#include "run/run_driver.h"

namespace varnock {

int start_program(int argc, char** argv,
                  const std::function<std::unique_ptr<Console>()>& make_console) {
  ParameterSet defaults;
  INITIALIZE(defaults);
  const CommandLine command = parse_command_line(argc, argv, defaults);
  if (command.mode == CommandLine::FINISHED) return command.status;
  if (command.mode == CommandLine::BATCH) run_batch(command);
  if (command.mode == CommandLine::PLOT) {
    return plot_from_csv(command.plot_csv, command.plot_out, stdout, stderr);
  }

  install_fault_traps();
  std::unique_ptr<Console> console = make_console();
  auto program = std::make_unique<Program>(*console);
  if (!command.csv.empty()) program->write_csv_to(command.csv);
  program->PLOT_DIR = command.plot;
  if (!command.run_id.empty()) program->START_ID = command.run_id;
  // Their p-values go to the CSV file only: the report stays as it is.
  static_cast<PermutationSettings&>(*program) = command.permutations;
  run_program(*program);
}

}  // namespace varnock
