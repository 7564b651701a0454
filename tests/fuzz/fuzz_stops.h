#pragma once

namespace varnock {

// A stop of the program, thrown by the fuzz targets' stand-ins for the
// run-time error routines; `number` is the exit status the program would have.
struct FuzzStop {
  int number;
};

}  // namespace varnock
