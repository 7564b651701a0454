#include "data/data_program.h"

namespace varnock {

void DataProgram::close_files() {
  TEMP_FILE1.close();
  TEMP_FILE2.close();
  ProgramBase::close_files();
}

}  // namespace varnock
