#include "run/batch_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/exit_status.h"
#include "base/file_system.h"
#include "base/output_file.h"
#include "base/profile.h"
#include "base/runtime_error.h"
#include "base/stream_console.h"
#include "data/table_file.h"
#include "neighbours/weights.h"
#include "run/batch_console.h"
#include "run/batch_plan.h"
#include "run/binary64_run.h"
#include "run/command_line.h"
#include "run/initialize.h"
#include "run/output_plan.h"
#include "run/parameter_file.h"
#include "run/program.h"
#include "run/run_driver.h"

namespace varnock {
namespace {

std::string prefix() {
  return std::string(edition::PROGRAM_NAME) + " run: ";
}

BatchPlan checked_plan(const CommandLine& command, const SeriesDistribution* distribution) {
  ParameterSet defaults;
  INITIALIZE(defaults);
  try {
    GivenParameters given = command.given;
    if (!command.outputs.params.empty()) {
      given = overlay(read_parameter_file(command.outputs.params), command.given);
    }
    return plan_batch_run(given, command.outputs, defaults, command.threads, distribution);
  } catch (const BatchInputError& e) {
    std::fprintf(stderr, "%s%s\n", prefix().c_str(), e.message.c_str());
    std::exit(e.status);
  }
}

// Takes the lock of every output named, after the scratch files' lock, and
// writes the saved parameters: the run's check has passed and no other run
// can write these files now. A refusal stops the program with nothing written.
void claim_outputs(Program& p, const BatchPlan& plan, OutputFile& saved_params) {
  try {
    if (!plan.outputs.results.empty() && plan.outputs.results != "-") {
      int error = 0;
      switch (p.FILOUT.claim(error)) {
        case OutputFile::Claim::TAKEN:
          break;
        case OutputFile::Claim::IN_USE:
          throw BatchInputError{"--results: \"" + plan.outputs.results + "\" is in use by another run",
                                EXIT_IN_USE};
        case OutputFile::Claim::FAILED:
          throw BatchInputError{"--results: \"" + plan.outputs.results + "\" cannot be written (" +
                                    std::strerror(error) + ")",
                                EXIT_CANNOT_WRITE};
      }
    }
    if (p.CSV_TABLE != nullptr) claim_output(p.CSV_TABLE->output(), "--csv");
    if (!plan.outputs.save_params.empty()) {
      claim_output(saved_params, "--save-params");
      write_parameter_file(saved_params, parameter_file_text(plan.resolved));
    }
  } catch (const OutputRefusal& refusal) {
    stop_program(prefix() + refusal.message, refusal.status);
  } catch (const BatchInputError& e) {
    stop_program(prefix() + e.message, e.status);
  }
}

}  // namespace

void run_batch(const CommandLine& command, const SeriesDistribution* distribution) {
  BatchPlan plan = checked_plan(command, distribution);
  for (const std::string& warning : plan.warnings)
    std::fprintf(stderr, "%swarning: %s\n", prefix().c_str(), warning.c_str());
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
  p.DISTRIBUTION = distribution;
  attach_program(&p);
  p.message_copy = [](std::string_view message, bool) {
    std::fprintf(stderr, "%s%.*s\n", prefix().c_str(), static_cast<int>(message.size()),
                 message.data());
  };

  // Start-up as the dialogue's, with the answers given; the scratch files are
  // locked before the results file is touched. Without --scratch they are the
  // run's own, in a private directory that goes when the program ends.
  std::string scratch = plan.outputs.scratch;
  if (scratch.empty()) {
    scratch = make_private_directory({"Temp1", "Temp2"});
    if (scratch.empty()) run_time_error(errno, "in making a private directory for the scratch files");
  }
  lock_scratch_files(p, scratch);
  p.FIRST_TIME = true;
  if (plan.input.kind == BatchInput::Kind::DATA_MATRIX) {
    p.IN_FILE.bind(plan.data, &p.keyboard);
  } else {
    // A table or rasters: the run reads the series made of them.
    p.IN_FILE.bind_series(plan.data, plan.input.series);
  }
  p.CELL_GEOMETRY = plan.input.raster.geometry;
  // A long table's dates, or a wide table's headers where each is a date.
  if (std::all_of(plan.input.time_labels.begin(), plan.input.time_labels.end(), is_date))
    p.TIME_DATES = plan.input.time_labels;
  p.NAMOUT = plan.outputs.results.empty() ? "-" : plan.outputs.results;
  if (p.NAMOUT == "-") {
    p.FILOUT.bind_console(&standard_output);
  } else {
    p.FILOUT.bind_file(plan.outputs.results);
    // A batch run's results file is replaced (or appended to) whole when the
    // run ends, or left as it was: a run that stops at a fault it could not
    // foresee, a signal, or one process of a distributed run leaves no
    // half-written results.
    p.FILOUT.write_whole(true);
  }
  if (!plan.outputs.csv.empty()) p.write_csv_to(plan.csv_target);
  OutputFile saved_params(plan.save_params_target);
  claim_outputs(p, plan, saved_params);
  p.REPLFILE = plan.outputs.append ? 'A' : 'O';
  if (p.REPLFILE == 'A') {
    p.FILOUT.append();
  } else {
    p.FILOUT.rewrite();
  }
  // The defaults (INITIALIZE) with the given parameters over them.
  static_cast<ParameterSet&>(p) = plan.parameters;
  p.PLOT_DIR = plan.outputs.plot;
  p.FIGURE_SETTINGS = command.figures;
  if (!command.run_id.empty()) p.START_ID = command.run_id;
  // The permutation tests, their tables in the results file as well.
  static_cast<PermutationSettings&>(p) = plan.permutations;
  p.TIME_CENTRING = plan.time_centring;
  p.WEIGHTED_DEVIATIONS = plan.weight_deviations;
  p.TEXT_REPORT.show_permutation_tables(true);
  p.TEXT_REPORT.show_precision_notes(true);
  for (const std::string& note : plan.precision_notes)
    p.TEXT_REPORT.add_precision_note(note);

  // The screen report goes to standard output with --echo, nowhere without.
  Console& screen = plan.outputs.echo ? static_cast<Console&>(standard_output) : console;
  try {
    if (plan.binary64) {
      perform_binary64_run(p, screen, plan);
    } else {
      GivenLists lists(plan.weights, plan.barrier_strengths);
      perform_run(p, screen, lists);
    }
  } catch (const std::bad_alloc&) {
    stop_program(prefix() + "out of memory: the system did not give the run the memory it "
                            "needed; the outputs are left as they were",
                 EXIT_OUT_OF_MEMORY);
  }
  p.OUT.close();
  // Figures that could not be written were named on standard error.
  end_program(p.FIGURES_FAILED);
}

}  // namespace varnock
