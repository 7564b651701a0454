// The start of either edition's program: the command line decides between the
// interactive program, a batch run and the plot command.
#pragma once

#include <functional>
#include <memory>

#include "base/console.h"

namespace varnock {

// Parses the command line and carries out what it asks; the interactive
// program runs on the console that `make_console` makes (called only then).
// Returns the exit status where the program does not end by itself.
int start_program(int argc, char** argv,
                  const std::function<std::unique_ptr<Console>()>& make_console);

}  // namespace varnock
