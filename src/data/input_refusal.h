// Input that a reader refuses: one line naming the file and the place in it
// (line and column, or band, row and column) and what is wrong, without the
// program's name. The batch front end prints it and stops with status 2
// before anything is touched.
#pragma once

#include <string>

namespace varnock {

struct InputRefusal {
  std::string message;
};

}  // namespace varnock
