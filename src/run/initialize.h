#pragma once

namespace varnock {

struct ParameterSet;

// Sets the thirteen parameters and OUTWHERE to the edition's defaults.
// Called once, at start-up (and by the batch front end for its defaults).
void INITIALIZE(ParameterSet& p);

}  // namespace varnock
