#include "data/transformations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "helpers/layer_test.h"
#include "base/notation.h"
#include "base/runtime_error.h"

namespace varnock {
namespace {

using T = TRANSFORM_TYPE;

struct WorkedValue {
  T transform;
  long double x;
  const char* six_decimals;
};

TEST(Transformations, WorkedValuesWithAsymptote80) {
  const WorkedValue cases[] = {
      {T::LOGIT, 40, "0.000000"},       // ln(40.5 / 40.5)
      {T::LOGIT, 0, "-5.081404"},       // ln(0.5 / 80.5) = -ln 161
      {T::MONO, 79.5L, "0.000000"},     // ln(1 / 1)
      {T::MONO, 0, "-4.388257"},        // ln(1 / 80.5)
      {T::ARC_SINE, 20, "0.523526"},    // s = 0.5: .5 + .0208333 + .0023438 + .0003488
      {T::ARC_SINE, 40, "0.783237"},    // s = .7071068: + .0589256 + .0132583 + .0039459
      {T::ARC_SINE, 80, "1.286310"},    // s = 1: 1 + 1/6 + 3/40 + 15/336, not pi/2
      {T::ARC_SINE, 100, "1.579462"},   // s = 1.118034 above 1: evaluated all the same
      {T::N_LOG, 0, "0.000000"},        // ln 1
      {T::N_LOG, 3, "1.386294"},        // ln 4
      {T::SQUARED, -1.5L, "2.250000"},  // (-1.5)^2
      {T::SQUARE_ROOT, 0, "0.000000"},  // root of 0
      {T::SQUARE_ROOT, 2, "1.414214"},  // root of 2
      {T::NONE, -7.25L, "-7.250000"},   // unchanged
  };
  for (const WorkedValue& c : cases) {
    EXPECT_EQ(fixed(transformed(c.transform, 80.0L, c.x), 0, 6), c.six_decimals)
        << "transform " << static_cast<int>(c.transform) << " of " << static_cast<double>(c.x);
  }
  EXPECT_EQ(static_cast<long double>(transformed(T::LOGIT, 80.0L, 40.0L)), 0.0L);
  EXPECT_EQ(static_cast<long double>(transformed(T::MONO, 80.0L, 79.5L)), 0.0L);
}

TEST(Transformations, LogisticIsSymmetricAboutHalfTheAsymptote) {
  // 30 and 50 lie 10 either side of 40: ln(30.5 / 50.5) and ln(50.5 / 30.5).
  const long double below = transformed(T::LOGIT, 80.0L, 30.0L);
  const long double above = transformed(T::LOGIT, 80.0L, 50.0L);
  // Within the precision of either edition's REAL (40-bit significand at worst).
  EXPECT_NEAR(above, 0.5042466526679482L, 1e-11L);
  EXPECT_NEAR(below, -above, 1e-11L);
}

TEST(Transformations, ArcsineStoresTheSquareRootBeforeThePolynomial) {
  // x / A = 1/3 has a square root that REAL cannot hold exactly; the polynomial
  // is taken of the stored root.
  const REAL s = std::sqrt(1.0L / 3.0L);
  const long double S = s;
  const REAL expected = S + S * S * S / 6.0L + 3.0L * S * S * S * S * S / 40.0L +
                        15.0L * S * S * S * S * S * S * S / 336.0L;
  EXPECT_EQ(static_cast<long double>(transformed(T::ARC_SINE, 3.0L, 1.0L)),
            static_cast<long double>(expected));
}

struct DomainFault {
  T transform;
  long double asymptote;
  long double x;
  int error;
};

TEST(TransformationsDeathTest, ValuesOutsideTheDomainStopWithTheFloatingPointFault) {
  // The square must overflow REAL while its root still fits in REAL:
  // console REAL reaches 1.8e308, compact REAL 1.7e38.
  const long double big = REAL::FILE_BYTES == 8 ? 1e200L : 1e20L;
  const DomainFault cases[] = {
      {T::LOGIT, 80, -0.5L, 200},     // ln(0 / 81): logarithm of 0
      {T::LOGIT, 80, 80.5L, 200},     // 81 / 0
      {T::LOGIT, 80, 81, 207},        // ln(81.5 / -0.5)
      {T::LOGIT, 80, -1, 207},        // ln(-0.5 / 81.5)
      {T::MONO, 80, 80.5L, 200},      // 1 / 0
      {T::MONO, 80, 90, 207},         // ln(1 / -9.5)
      {T::ARC_SINE, 0, 5, 200},       // 5 / 0
      {T::ARC_SINE, 0, 0, 207},       // 0 / 0
      {T::ARC_SINE, 80, -1, 207},     // square root of -1/80
      {T::N_LOG, 80, -1, 200},        // ln 0
      {T::N_LOG, 80, -2, 207},        // ln -1
      {T::SQUARE_ROOT, 80, -1, 207},  // square root of -1
      {T::SQUARED, 80, big, 205},     // too large for REAL
  };
  for (const DomainFault& c : cases) {
    EXPECT_EXIT(
        {
          install_fault_traps();
          const REAL DAT = transformed(c.transform, c.asymptote, c.x);
          std::printf("no fault: %g\n", static_cast<double>(DAT));
          std::exit(0);
        },
        ::testing::ExitedWithCode(c.error), "")
        << "transform " << static_cast<int>(c.transform) << " of " << static_cast<double>(c.x);
  }
}

class ResolveTest : public testing::LayerTest<ProgramBase> {};

TEST_F(ResolveTest, EveryCodeHasItsTypeAndName) {
  const char* names[] = {"None",        "logistic", "monomolecular", "arcsine of square root",
                         "natural log", "square",   "square root"};
  const T types[] = {T::NONE, T::LOGIT, T::MONO, T::ARC_SINE, T::N_LOG, T::SQUARED, T::SQUARE_ROOT};
  for (int code = 0; code <= 6; ++code) {
    p.TRANSFORM_CODE = static_cast<std::int16_t>(code);
    T TRANSFORM = T::NONE;
    Text<50> TRANSFORM_NAME;
    resolve_transformation(p, TRANSFORM, TRANSFORM_NAME);
    EXPECT_EQ(TRANSFORM, types[code]) << code;
    EXPECT_EQ(TRANSFORM_NAME.str(), names[code]) << code;
    EXPECT_EQ(uses_asymptote(TRANSFORM), code >= 1 && code <= 3) << code;
  }
}

}  // namespace
}  // namespace varnock
