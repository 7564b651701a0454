#include "report/bands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnock {
namespace {

constexpr double NONE = NAN;

struct BandCase {
  const char* name;
  LagSeries values, z, sd;
};

// Each sd by hand: r / z where z is not 0, else carried from the lag before
// (or, for leading lags, from the first lag that has one).
const BandCase CASES[] = {
    {"ratio at every lag", {1.0, 0.5, -0.2}, {2.0, 1.25, -0.5}, {0.5, 0.4, 0.4}},
    {"a coefficient of 0 keeps the lag before",
     {1.0, 0.3, 0.0, 0.1},
     {4.0, 1.5, 0.0, 0.4},
     {0.25, 0.2, 0.2, 0.25}},
    {"leading zeros take the first ratio", {0.0, 0.0, 0.6}, {0.0, 0.0, 3.0}, {0.2, 0.2, 0.2}},
    {"a missing lag is carried over", {0.5, NONE, 0.25}, {5.0, NONE, 2.5}, {0.1, 0.1, 0.1}},
    {"no ratio anywhere", {0.0, 0.0}, {0.0, 0.0}, {NONE, NONE}},
};

TEST(StandardDeviations, FromTheZStatistics) {
  for (const BandCase& c : CASES) {
    SCOPED_TRACE(c.name);
    const LagSeries sd = standard_deviations(c.values, c.z);
    ASSERT_EQ(sd.size(), c.sd.size());
    for (std::size_t l = 0; l < sd.size(); ++l) {
      if (std::isnan(c.sd[l])) {
        EXPECT_TRUE(std::isnan(sd[l])) << "lag " << l;
      } else {
        EXPECT_NEAR(sd[l], c.sd[l], 1e-12) << "lag " << l;
      }
    }
  }
}

// The purely spatial z of a 4 x 4 lattice (16 cells) with coefficients 1 and
// 0.8944 at lags 0 and 1: var(0) = (1 + 2) / 16, sd 0.4330; var(1) = (1 + 2 *
// (1 + 0.8); 0.8944^2 = 0.8) / 16 = 4.6 / 16, sd 0.5362; z = 2.3094 and 1.6681.
TEST(StandardDeviations, OfTheWorkedSpatialExample) {
  const LagSeries sd = standard_deviations({1.0, 0.8944}, {2.3094, 1.6681});
  EXPECT_NEAR(sd[0], std::sqrt(3.0 / 16), 1e-4);
  EXPECT_NEAR(sd[1], std::sqrt(4.6 / 16), 1e-4);
}

}  // namespace
}  // namespace varnock
