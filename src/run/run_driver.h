#pragma once

namespace varnock {

struct Program;

// The program: start-up (the lock on the scratch files, the file prompts with
// their refusals, the data file's first opening, the append question, the
// defaults), the run loop, and the end. Does not return.
[[noreturn]] void run_program(Program& p);

// One run of the loop, steps 1 to 21; false when the run was refused before it
// started (a parameter outside the lattice storage or the analyses' needs).
bool one_run(Program& p);

}  // namespace varnock
