#pragma once

#include <cstdint>

#include "spacetime/matrix.h"

namespace varnock {

// The determinant of rows and columns 1..DIMENSION of MAT (0..DETERMINANT_SIZE;
// 0 gives 1) by pivoted elimination, the product carried as a mantissa and a
// power of ten. MAT is the caller's and is not changed.
void DETERMINANT(MATRIX MAT, std::int16_t DIMENSION, REAL& DET1);

}  // namespace varnock
