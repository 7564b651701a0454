#include "neighbours/spatial.h"

namespace varnock {

void SPATIAL(Program&) {}  // placeholder until written

}  // namespace varnock
