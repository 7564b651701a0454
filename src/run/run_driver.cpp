#include "run/run_driver.h"

#include <cctype>
#include <string>

#include "data/read_data.h"
#include "spacetime/spatial.h"
#include "neighbours/weights.h"
#include "base/console.h"
#include "run/initialize.h"
#include "base/messages.h"
#include "run/parameter_dialogue.h"
#include "run/program.h"
#include "run/reconcile.h"
#include "run/refusal.h"
#include "run/run_header.h"
#include "run/run_summary.h"
#include "base/runtime_error.h"
#include "inference/permutation_tests.h"
#include "spacetime/coefficients.h"
#include "spacetime/partials.h"

namespace varnock {
namespace {

void start_up(Program& p) {
  p.FIRST_TIME = true;
  p.console->clear_screen();
  p.console->write("Name of data matrix file? ");
  p.FILENAME = p.keyboard.read_text_line();
  p.IN_FILE.bind(p.FILENAME, &p.keyboard);
  p.console->write("Name of results file? ");
  p.NAMOUT = p.keyboard.read_text_line();
  // An empty results file name writes the results to the console.
  if (p.NAMOUT.empty()) {
    p.FILOUT.bind_console(p.console);
  } else {
    p.FILOUT.bind_file(p.NAMOUT);
  }
  p.console->write("If the file already exists, and if you want to append it, press A,\n");
  p.console->write("otherwise press O  ");
  p.REPLFILE = p.keyboard.read_answer();
  if (p.REPLFILE == 'A') {
    p.FILOUT.append();
  } else {
    p.FILOUT.rewrite();
  }
  p.console->cursor_home();
  INITIALIZE(p);
  p.console->clear_screen();
  p.TEMP_FILE1.bind("Temp1");
  p.TEMP_FILE2.bind("Temp2");
}

}  // namespace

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
  SELECT_WEIGHT(p, lists);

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
  p.TABLES.begin_run();
  READ_DATA(p);
  p.FIRST_TIME = false;
  if (p.MAX_TEMP_LAG > 0) {
    COEFFICIENTS(p);
    PARTIALS(p);
  } else {
    SPATIAL(p);
  }
  if (p.PERMUTATIONS > 0) PERMUTATION_TESTS(p);
  p.TABLES.end_run();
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
