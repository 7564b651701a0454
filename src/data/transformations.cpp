/*
 * Turns the transformation code of a run into its type and printed name, and applies the chosen
 * formula to single values. `resolve_transformation` checks the code once, and the other functions
 * take the type as valid without a check. The formulas work in long double and round to REAL when
 * the result is stored in DAT.
 */
#include "data/transformations.h"

#include <cmath>

#include "base/messages.h"
#include "base/program_base.h"

namespace varnock {

// The names are indexed by the enum's value, so their order must follow that of TRANSFORM_TYPE.
const char* transform_name(TRANSFORM_TYPE TRANSFORM) {
  static constexpr const char* NAMES[] = {
      "None",        "logistic", "monomolecular", "arcsine of square root",
      "natural log", "square",   "square root",
  };
  return NAMES[static_cast<int>(TRANSFORM)];
}

void resolve_transformation(ProgramBase& p, TRANSFORM_TYPE& TRANSFORM, Text<50>& TRANSFORM_NAME) {
  // The check must come before the cast, as a code such as 7 would index past the end of the
  // names. What follows relies on a FATAL message not returning.
  if (p.TRANSFORM_CODE < 0 || p.TRANSFORM_CODE > 6) {
    p.MESSAGE = "Value for transformation code is not a valid option.";
    ERROR_MESSAGE(p, p.MESSAGE, FATAL);
  }
  TRANSFORM = static_cast<TRANSFORM_TYPE>(p.TRANSFORM_CODE);
  TRANSFORM_NAME = transform_name(TRANSFORM);
}

bool uses_asymptote(TRANSFORM_TYPE TRANSFORM) {
  return TRANSFORM == TRANSFORM_TYPE::LOGIT || TRANSFORM == TRANSFORM_TYPE::MONO ||
         TRANSFORM == TRANSFORM_TYPE::ARC_SINE;
}

REAL transformed(TRANSFORM_TYPE TRANSFORM, REAL ASYMPTOTE, REAL x) {
  const long double X = x;
  const long double A = ASYMPTOTE;
  REAL DAT = x;
  switch (TRANSFORM) {
    case TRANSFORM_TYPE::NONE:
      break;
    case TRANSFORM_TYPE::LOGIT: {
      // 0.5 added to the value and to its distance from the asymptote.
      const long double numerator = X + 0.5L;
      const long double denominator = (A - X) + 0.5L;
      DAT = std::log(numerator / denominator);
      break;
    }
    case TRANSFORM_TYPE::MONO: {
      const long double denominator = (A - X) + 0.5L;
      // This equals minus the logarithm of the denominator: with A = 80 and x = 0 it is ln(1 /
      // 80.5) = -4.388257.
      DAT = std::log(1.0L / denominator);
      break;
    }
    case TRANSFORM_TYPE::ARC_SINE: {
      // The first four terms of the arcsine series of s, with s stored first;
      // s above 1 is evaluated all the same.
      DAT = std::sqrt(X / A);
      const long double s = DAT;
      const long double s2 = s * s;
      const long double s3 = s2 * s;
      const long double s5 = s3 * s2;
      const long double s7 = s5 * s2;
      DAT = s + s3 / 6.0L + 3.0L * s5 / 40.0L + 15.0L * s7 / 336.0L;
      break;
    }
    case TRANSFORM_TYPE::N_LOG:
      DAT = std::log(X + 1.0L);
      break;
    case TRANSFORM_TYPE::SQUARED:
      DAT = X * X;
      break;
    case TRANSFORM_TYPE::SQUARE_ROOT:
      DAT = std::sqrt(X);
      break;
  }
  return DAT;
}

}  // namespace varnock
