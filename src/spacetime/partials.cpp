#include "spacetime/partials.h"

namespace varnock {

void PARTIALS(Program&) {}  // placeholder until written
void COPY(const MATRIX&, MATRIX&, std::int16_t, std::int16_t, std::int16_t) {}

}  // namespace varnock
