#pragma once

namespace varnock {

struct Program;

// Sets the thirteen parameters and OUTWHERE to the edition's defaults.
// Called once, at start-up.
void INITIALIZE(Program& p);

}  // namespace varnock
