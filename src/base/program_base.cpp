#include "base/program_base.h"

namespace varnock {

void ProgramBase::close_files() {
  FILOUT.close();
  OUT.close();
}

}  // namespace varnock
