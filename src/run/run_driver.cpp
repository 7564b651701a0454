#include "run/run_driver.h"

#include <cctype>
#include <climits>
#include <filesystem>
#include <system_error>
#include <string>

#include "data/read_data.h"
#include "spacetime/spatial.h"
#include "neighbours/neighbours.h"
#include "neighbours/weights.h"
#include "base/console.h"
#include "base/exit_status.h"
#include "base/file_system.h"
#include "base/profile.h"
#include "run/initialize.h"
#include "base/messages.h"
#include "run/parameter_dialogue.h"
#include "run/program.h"
#include "run/reconcile.h"
#include "run/refusal.h"
#include "run/output_plan.h"
#include "run/run_figures.h"
#include "run/run_header.h"
#include "run/run_summary.h"
#include "base/runtime_error.h"
#include "inference/permutation_tests.h"
#include "spacetime/coefficients.h"
#include "spacetime/partials.h"

namespace varnock {
namespace {

// Why a typed file name cannot be used, or an empty text.
std::string name_refusal(const std::string& name) {
  // PATH_MAX counts the name's terminating zero.
  if (name.size() >= PATH_MAX) {
    return "File name is too long (more than " + std::to_string(PATH_MAX - 1) +
           " characters); give another name.";
  }
  return {};
}

// Whether `name` is Temp1 or Temp2 by any spelling, or the file that one of
// them is. A scratch file is its directory entry, never followed: a scratch
// file that is a link to the data file is refused when a run needs it, and does
// not make the data file a scratch file.
bool is_a_scratch_file(const Program& p, const std::string& name) {
  for (const std::string& scratch : {p.TEMP_FILE1.name(), p.TEMP_FILE2.name()}) {
    const FileIdentity entry = identify_entry(scratch);
    if (identify_file(name) == entry || identify_entry(name) == entry) return true;
  }
  return false;
}

// Why a data or results file name cannot be used beside the files of the
// command line's options (--csv, --plot); "" when it can.
std::string clash_with_options(const Program& p, const std::string& what,
                               const std::string& name) {
  if (name.empty()) return {};
  if (p.CSV_TABLE != nullptr && output_writes(p.CSV_TABLE->output().target(), name)) {
    return what + " must not be the CSV file (--csv); give another name.";
  }
  if (is_a_figure_file(p.PLOT_DIR, name)) {
    return what + " must not be a figure file (--plot); give another name.";
  }
  return {};
}

// Asks for a file name until one is given that `refusal` does not refuse; each
// refusal is written as a line before the question comes again.
template <typename Refusal>
std::string ask_file_name(Program& p, const char* question, Refusal refusal) {
  for (;;) {
    p.console->write(question);
    bool too_long = false;
    std::string name = p.keyboard.read_name_line(too_long);
    std::string refused = too_long ? name_refusal(std::string(PATH_MAX, 'x')) : name_refusal(name);
    if (refused.empty()) refused = refusal(name);
    if (refused.empty()) return name;
    p.console->write(refused + "\n");
  }
}

void start_up(Program& p) {
  lock_scratch_files(p);
  // The CSV file of --csv is taken with the scratch files.
  if (p.CSV_TABLE != nullptr) {
    try {
      claim_output(p.CSV_TABLE->output(), "--csv");
    } catch (const OutputRefusal& refusal) {
      stop_program(std::string(edition::PROGRAM_NAME) + ": " + refusal.message, refusal.status);
    }
  }
  p.FIRST_TIME = true;
  p.console->clear_screen();
  // An empty name reads the data from the keyboard; any other is opened at
  // once, so that a wrong name stops the program before the results file is
  // touched.
  p.FILENAME = ask_file_name(p, "Name of data matrix file? ", [&](const std::string& name) {
    if (!name.empty() && is_a_scratch_file(p, name)) {
      return std::string(
          "Data matrix file must not be a scratch file (Temp1, Temp2); give "
          "another name.");
    }
    return clash_with_options(p, "Data matrix file", name);
  });
  p.IN_FILE.bind(p.FILENAME, &p.keyboard);
  p.IN_FILE.check();
  // An empty results file name writes the results to the console.
  p.NAMOUT = ask_file_name(p, "Name of results file? ", [&](const std::string& name) {
    if (name.empty()) return std::string();
    if (!p.FILENAME.empty() && same_file(name, p.FILENAME)) {
      return std::string("Results file must not be the data file; give another name.");
    }
    if (is_a_scratch_file(p, name)) {
      return std::string(
          "Results file must not be a scratch file (Temp1, Temp2); give another "
          "name.");
    }
    std::string refused = clash_with_options(p, "Results file", name);
    if (!refused.empty()) return refused;
    // Taken now, so that no other run writes it while this one does.
    p.FILOUT.bind_file(name);
    int error = 0;
    if (p.FILOUT.claim(error) == OutputFile::Claim::IN_USE) {
      return std::string("Results file is in use by another run; give another name.");
    }
    return std::string();
  });
  // A results file name was bound (and taken) when it was accepted.
  if (p.NAMOUT.empty()) p.FILOUT.bind_console(p.console);
  p.console->write("If the file already exists, and if you want to append it, press A,\n");
  p.console->write("otherwise press O  ");
  p.REPLFILE = p.keyboard.read_answer();
  if (p.REPLFILE == 'A' || p.REPLFILE == 'a') {
    p.FILOUT.append();
  } else {
    p.FILOUT.rewrite();
  }
  p.console->cursor_home();
  INITIALIZE(p);
  p.console->clear_screen();
}

}  // namespace

// The scratch files are locked before anything else is done, so that a second
// program in the same directory stops before it touches any file.
void lock_scratch_files(Program& p, const std::string& directory) {
  const std::string in = directory.empty() ? std::string() : directory + "/";
  p.TEMP_FILE1.bind(in + "Temp1");
  p.TEMP_FILE2.bind(in + "Temp2");
  if (p.TEMP_FILE1.lock() && p.TEMP_FILE2.lock()) return;
  std::error_code error;
  const std::string where =
      directory.empty()
          ? current_directory()
          : std::filesystem::weakly_canonical(std::filesystem::absolute(directory), error).string();
  stop_program(std::string(edition::PROGRAM_NAME) + ": another run is using the scratch files in " +
               where + " (Temp1, Temp2); the program stops.",
               EXIT_IN_USE);
}

bool one_run(Program& p) {
  // 1, 2: the listing and the changes.
  p.console->clear_screen();
  DISPLAYPARAM(p);
  p.console->write("Do you want to change some parameters? (Y/N)");
  if (YES_NO(p)) CHANGEPARAM(p);

  const Refusal refused = refusal_of(p);
  if (refused != Refusal::NONE) {
    p.console->write(std::string(refusal_line(refused)) + "\n");
    PAGING_PAUSE(p);
    return false;
  }

  // 3 to 18.
  KeyboardLists typed(*p.console, p.keyboard);
  perform_run(p, *p.console, typed);

  // 19 to 21: the end of the run.
  p.console->write("\n");
  p.console->write("End of Run.  Press <Enter> to continue.\n");
  p.keyboard.wait_enter();
  p.console->clear_screen();
  p.console->write("Another run? (Y/N)\n");
  p.ANOTHER = p.keyboard.read_answer();
  p.console->clear_screen();
  p.OUT.close();
  return true;
}

void perform_run(Program& p, Console& screen, ListSource& lists) {
  // 3, 4: the report channel.
  p.console->clear_screen();
  if (p.OUTWHERE == 0) {
    p.OUT.bind_file("LPT1");
  } else {
    p.OUT.bind_console(&screen);
  }
  p.OUT.rewrite();

  // 5 to 9: derived values and reconciliation.
  derive_run_values(p);
  reconcile_spatial_lag(p);

  // 10: weights and barrier strengths.
  SELECT_WEIGHT(p, p, lists);
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);

  // 11 to 15: the banner, the run summary and the pause.
  if (p.OUTWHERE != 0) {
    p.console->write(
        "<Enter> to view results.  ( <Pause> key suspends listing; any other resumes. )\n");
    p.keyboard.wait_enter();
  }
  if (p.FIRST_TIME) HEADER(p);
  write_run_summary(p, p.FILOUT);
  LINEPRINT(p, 5);
  write_run_summary(p, p.OUT);
  PAGING_PAUSE(p);
  LINEPRINT(p, 5);

  // 16 to 18: the data and the analyses.
  p.TABLES.begin_run(describe_run(p, p.START_ID, ++p.RUNS));
  READ_DATA(p, p, p, lag_one_sum(p.NEIGHBOUR_TABLE));
  p.FIRST_TIME = false;
  if (p.MAX_TEMP_LAG > 0) {
    COEFFICIENTS(AnalysisInputs(p), p);
    PARTIALS(p, p, p.TABLES);
  } else {
    SPATIAL(AnalysisInputs(p), p);
  }
  if (p.PERMUTATIONS > 0) {
    p.TEXT_REPORT.set_permutation_null(null_name(run_null(p, p)));
    PERMUTATION_TESTS(PermutationInputs(p));
  }
  p.TABLES.end_run();
  if (!p.PLOT_DIR.empty()) write_run_figures(p);
}

void run_program(Program& p) {
  attach_program(&p);
  start_up(p);
  for (;;) {
    if (!one_run(p)) continue;
    if (std::toupper(static_cast<unsigned char>(p.ANOTHER)) == 'N') break;
  }
  end_program(0);
}

}  // namespace varnock
