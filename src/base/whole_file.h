// Reading a whole (small) file into memory.
#pragma once

#include <string>

namespace varnock {

// The bytes of the file `name` in `text`; false, with the system's error number
// in `error`, when it cannot be opened or read.
bool read_whole_file(const std::string& name, std::string& text, int& error);

}  // namespace varnock
