#include "spacetime/column_heading.h"

namespace varnock {

void COLUMN_HEADING(Program&) {}  // placeholder until written

}  // namespace varnock
