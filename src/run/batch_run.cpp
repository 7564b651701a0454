#include "run/batch_run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/profile.h"
#include "base/runtime_error.h"
#include "base/stream_console.h"
#include "neighbours/weights.h"
#include "run/batch_console.h"
#include "run/batch_plan.h"
#include "run/command_line.h"
#include "run/initialize.h"
#include "run/parameter_file.h"
#include "run/program.h"
#include "run/run_driver.h"

namespace varnock {
namespace {

std::string prefix() {
  return std::string(edition::PROGRAM_NAME) + " run: ";
}

BatchPlan checked_plan(const CommandLine& command) {
  ParameterSet defaults;
  INITIALIZE(defaults);
  try {
    GivenParameters given = command.given;
    if (!command.outputs.params.empty()) {
      given = overlay(read_parameter_file(command.outputs.params), command.given);
    }
    BatchPlan plan = plan_batch_run(given, command.outputs, defaults, command.threads);
    if (!plan.outputs.save_params.empty()) {
      write_parameter_file(plan.outputs.save_params, parameter_file_text(plan.resolved));
    }
    return plan;
  } catch (const BatchInputError& e) {
    std::fprintf(stderr, "%s%s\n", prefix().c_str(), e.message.c_str());
    std::exit(2);
  }
}

}  // namespace

void run_batch(const CommandLine& command) {
  const BatchPlan plan = checked_plan(command);
  if (!plan.taken_from_data.empty()) {
    std::fprintf(stderr, "%staken from \"%s\": %s\n", prefix().c_str(), plan.data.c_str(),
                 plan.taken_from_data.c_str());
  }

  // The parse of the input is done: from here on the faults are trapped.
  install_fault_traps();
  BatchConsole console;
  StreamConsole standard_output(stdin, stdout);
  auto program = std::make_unique<Program>(console);
  Program& p = *program;
  attach_program(&p);
  p.message_copy = [](std::string_view message, bool) {
    std::fprintf(stderr, "%s%.*s\n", prefix().c_str(), static_cast<int>(message.size()),
                 message.data());
  };

  // Start-up as the dialogue's, with the answers given; the scratch files are
  // locked before the results file is touched.
  lock_scratch_files(p);
  p.FIRST_TIME = true;
  if (plan.input.kind == BatchInput::Kind::DATA_MATRIX) {
    p.IN_FILE.bind(plan.data, &p.keyboard);
  } else {
    // A table or rasters: the run reads the series made of them.
    p.IN_FILE.bind_series(plan.data, plan.input.series);
  }
  if (plan.outputs.results.empty()) {
    p.FILOUT.bind_console(&standard_output);
  } else {
    p.FILOUT.bind_file(plan.outputs.results);
  }
  p.REPLFILE = plan.outputs.append ? 'A' : 'O';
  if (p.REPLFILE == 'A') {
    p.FILOUT.append();
  } else {
    p.FILOUT.rewrite();
  }
  // The defaults (INITIALIZE) with the given parameters over them.
  static_cast<ParameterSet&>(p) = plan.parameters;
  if (!plan.outputs.csv.empty()) p.write_csv_to(plan.outputs.csv);
  p.PLOT_DIR = plan.outputs.plot;
  // The permutation tests, their tables in the results file as well.
  static_cast<PermutationSettings&>(p) = plan.permutations;
  p.TEXT_REPORT.show_permutation_tables(true);

  // The screen report goes to standard output with --echo, nowhere without.
  GivenLists lists(plan.weights, plan.barrier_strengths);
  perform_run(p, plan.outputs.echo ? static_cast<Console&>(standard_output) : console, lists);
  p.OUT.close();
  // Figures that could not be written were named on standard error.
  end_program(p.FIGURES_FAILED ? 1 : 0);
}

}  // namespace varnock
