/*
 * Decides whether a value can be transformed without a floating-point fault, and words the same
 * condition for a message. `first_outside_domain` runs `in_domain` over the present cells of a
 * series and gives back the index of the first that fails. The conditions mirror the formulas of
 * `transformed`, so a change to a formula there needs the matching change in both switches here.
 */
#include "data/transformation_domain.h"

#include <cmath>

#include "base/notation.h"

namespace varnock {
namespace {

std::string number(long double v) {
  return shortest_text(static_cast<double>(v));
}

}  // namespace

bool in_domain(TRANSFORM_TYPE t, long double A, long double x, long double limit) {
  switch (t) {
    case TRANSFORM_TYPE::NONE:
      return true;
    case TRANSFORM_TYPE::LOGIT: {
      const long double numerator = x + 0.5L;
      const long double denominator = (A - x) + 0.5L;
      // Zeros are ruled out before the signs are compared, because 0 and a negative number would
      // both count as not positive and pass as equal signs.
      if (numerator == 0 || denominator == 0) return false;
      // Two negatives also give a positive quotient: with A = -10 and x = -5 it is -4.5 / -4.5 =
      // 1.
      return (numerator > 0) == (denominator > 0) && std::isfinite(numerator / denominator);
    }
    case TRANSFORM_TYPE::MONO:
      return (A - x) + 0.5L > 0;
    case TRANSFORM_TYPE::ARC_SINE: {
      // A is tested first so that the division is never by 0. The negated comparison also turns
      // away a quotient that is not a number.
      if (A == 0 || !(x / A >= 0)) return false;
      const long double s = std::sqrt(x / A);
      if (s > limit) return false;
      const long double s7 = s * s * s * s * s * s * s;
      // For s large enough to near the largest REAL, the seventh-power term far outweighs the
      // cubic and fifth-power terms, which are left out.
      return s + 15.0L * s7 / 336.0L <= limit;
    }
    case TRANSFORM_TYPE::N_LOG:
      return x + 1.0L > 0;
    case TRANSFORM_TYPE::SQUARED:
      return x * x <= limit;
    case TRANSFORM_TYPE::SQUARE_ROOT:
      return x >= 0;
  }
  return true;
}

std::string domain_text(TRANSFORM_TYPE t, long double A, long double limit) {
  switch (t) {
    case TRANSFORM_TYPE::NONE:
      return "any value";
    case TRANSFORM_TYPE::LOGIT:
      // The bounds -0.5 and A + 0.5 change places at A = -1: A = 80 gives "-0.5 < value < 80.5", A
      // = -10 gives "-9.5 < value < -0.5".
      return A > -1 ? "-0.5 < value < " + number(A + 0.5L) : number(A + 0.5L) + " < value < -0.5";
    case TRANSFORM_TYPE::MONO:
      return "value < " + number(A + 0.5L);
    case TRANSFORM_TYPE::ARC_SINE:
      if (A == 0) return "an asymptote other than 0";
      return A > 0 ? "value >= 0" : "value <= 0";
    case TRANSFORM_TYPE::N_LOG:
      return "value > -1";
    case TRANSFORM_TYPE::SQUARED:
      return "a magnitude of at most " + number(std::sqrt(limit));
    case TRANSFORM_TYPE::SQUARE_ROOT:
      return "value >= 0";
  }
  return {};
}

std::optional<std::size_t> first_outside_domain(const LatticeSeries& series, TRANSFORM_TYPE t,
                                                long double A, long double limit) {
  // Untransformed data has no domain to leave, so the scan is spared.
  if (t == TRANSFORM_TYPE::NONE) return std::nullopt;
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (!series.present_at(i)) continue;
    if (!in_domain(t, A, series.value_at(i), limit)) return i;
  }
  return std::nullopt;
}

}  // namespace varnock
