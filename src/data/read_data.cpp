#include "data/read_data.h"

namespace varnock {

void READ_DATA(Program&) {}  // placeholder until written

}  // namespace varnock
