#pragma once

namespace varnock {

class Console;
class ListSource;
struct Program;

// The program: start-up (the file prompts, the append question, the defaults,
// the scratch file names), the run loop, and the end. Does not return.
[[noreturn]] void run_program(Program& p);

// One run of the loop, steps 1 to 21; false when the run was refused before it
// started (a parameter outside the lattice storage or the analyses' needs).
bool one_run(Program& p);

// The analysis of one run, steps 3 to 18, on parameters that refusal_of()
// accepts: the report channel OUT bound to `screen`, the derived values and the
// reconciliation, the weights and barrier strengths (typed lists from `lists`),
// the banner in the first run, the run summary, READ_DATA and the analyses.
// The interactive run and the batch run share it.
void perform_run(Program& p, Console& screen, ListSource& lists);

}  // namespace varnock
