#include "spacetime/determinant.h"

namespace varnock {

void DETERMINANT(MATRIX, std::int16_t, REAL& DET1) { DET1 = 1.0L; }  // placeholder until written

}  // namespace varnock
