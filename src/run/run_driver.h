#pragma once

#include <string>

namespace varnock {

class Console;
class ListSource;
struct Program;

// The program: start-up (the lock on the scratch files, the file prompts with
// their refusals, the data file's first opening, the append question, the
// defaults), the run loop, and the end. Does not return.
[[noreturn]] void run_program(Program& p);

// Binds and locks the scratch files "Temp1" and "Temp2" of `directory` (the
// current directory when empty) for the whole program; a second program that
// finds them locked stops at once, having written nothing.
void lock_scratch_files(Program& p, const std::string& directory = "");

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
