#include "run/program_start.h"

#include <cstdio>

#include "base/exit_status.h"
#include "base/file_system.h"
#include "base/profile.h"
#include "base/runtime_error.h"
#include "run/batch_run.h"
#include "run/command_line.h"
#include "run/initialize.h"
#include "run/output_plan.h"
#include "run/run_figures.h"
#include "run/plot_command.h"
#include "run/program.h"
#include "run/run_driver.h"

namespace varnock {

int start_program(int argc, char** argv,
                  const std::function<std::unique_ptr<Console>()>& make_console) {
  // Before any file is opened.
  open_standard_descriptors();
  ParameterSet defaults;
  INITIALIZE(defaults);
  const CommandLine command = parse_command_line(argc, argv, defaults);
  if (command.mode == CommandLine::FINISHED) return command.status;
  if (command.mode == CommandLine::BATCH) run_batch(command);
  if (command.mode == CommandLine::PLOT) {
    return plot_from_csv(command.plot_csv, command.plot_out, stdout, stderr, command.figures);
  }

  // The CSV file is checked before anything is touched; the data and results
  // files are checked against it when they are named.
  OutputTarget csv;
  if (!command.csv.empty()) {
    try {
      OutputPlan outputs;
      csv = outputs.plan("--csv", command.csv);
      if (is_a_figure_file(command.plot, command.csv)) {
        throw OutputRefusal{EXIT_INPUT_REFUSED,
                            "--csv: \"" + command.csv + "\" is a figure file of --plot"};
      }
    } catch (const OutputRefusal& refusal) {
      std::fprintf(stderr, "%s: %s\n", edition::PROGRAM_NAME, refusal.message.c_str());
      return refusal.status;
    }
  }

  install_fault_traps();
  std::unique_ptr<Console> console = make_console();
  auto program = std::make_unique<Program>(*console);
  if (!command.csv.empty()) program->write_csv_to(csv);
  program->PLOT_DIR = command.plot;
  program->FIGURE_SETTINGS = command.figures;
  if (!command.run_id.empty()) program->START_ID = command.run_id;
  // Their p-values go to the CSV file only: the report stays as it is.
  static_cast<PermutationSettings&>(*program) = command.permutations;
  run_program(*program);
}

}  // namespace varnock
