// The seven transformations of the values read from the data matrix file: the
// resolution of TRANSFORM_CODE at the start of a run, and the formula applied to
// each value before it enters any sum or lattice.
#pragma once

#include "base/profile.h"
#include "base/text.h"

namespace varnock {

struct ProgramBase;

// In the order of their codes 0..6.
enum class TRANSFORM_TYPE { NONE, LOGIT, MONO, ARC_SINE, N_LOG, SQUARED, SQUARE_ROOT };

// Sets TRANSFORM and TRANSFORM_NAME from TRANSFORM_CODE. A code outside 0..6 is
// fatal ("Value for transformation code is not a valid option.") and nothing
// else is touched. Reads TRANSFORM_CODE; writes MESSAGE on failure.
void resolve_transformation(ProgramBase& p, TRANSFORM_TYPE& TRANSFORM, Text<50>& TRANSFORM_NAME);

// The printed name of a transformation ("None", "logistic", ...).
const char* transform_name(TRANSFORM_TYPE TRANSFORM);

// True for the three forms relative to ASYMPTOTE (codes 1..3).
bool uses_asymptote(TRANSFORM_TYPE TRANSFORM);

// The transformed value of x, rounded to REAL as DAT is stored (ARC_SINE stores
// its square root first). A value outside the formula's domain raises the
// floating-point fault of the operation that fails (log of 0 or division by 0:
// division by zero; log or root of a negative, 0/0: invalid operation).
REAL transformed(TRANSFORM_TYPE TRANSFORM, REAL ASYMPTOTE, REAL x);

}  // namespace varnock
