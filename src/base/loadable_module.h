// Modules of the program loaded at need (dlopen): a library that only some
// runs use costs the others neither start-up time nor address space.
#pragma once

#include <string>

namespace varnock {

// The entry `symbol` of the module file `file_name`, looked for beside the
// running executable (the build tree) and in the installed modules' directory
// relative to it (lib/varnock beside bin);
// the module stays loaded to the end of the program. Null with the reason in
// `error` when the module or the entry cannot be found.
void* module_entry(const std::string& file_name, const char* symbol, std::string& error);

}  // namespace varnock
