#include "spacetime/coefficients.h"

namespace varnock {

void COEFFICIENTS(Program&) {}  // placeholder until written

}  // namespace varnock
