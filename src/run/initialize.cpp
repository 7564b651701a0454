#include "run/initialize.h"

#include "base/parameters.h"
#include "base/runtime_error.h"

namespace varnock {

void INITIALIZE(ParameterSet& p) {
  ProcedureScope scope("INITIALIZE");
  p.ROWS = 15;
  p.COLUMNS = 5;
  p.MAX_TIME = 9;
  p.PROBLEM = " ";
  p.CHPROX = 1;
  p.MAX_SPACE_LAG = 3;
  p.MAX_TEMP_LAG = edition::DEFAULT_MAX_TEMP_LAG;
  p.ASYMPTOTE = edition::DEFAULT_ASYMPTOTE;
  p.WT_CHOICE = 1;
  p.TRANSFORM_CODE = edition::DEFAULT_TRANSFORM_CODE;
  p.B_FLAG = 0;
  p.T_FLAG = 0;
  p.S_FLAG = 0;
  p.OUTWHERE = 1;
}

}  // namespace varnock
