#include "report/lag_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace varnock {
namespace {

// Lags 1 to 4 in a plotting area 400 wide: slots of 100, the lags at x = 50,
// 150, 250 and 350; values from -1 (y = 100) to 1 (y = 0).
TEST(LagPlot, BandEdgesEndAtTheLastLagUnlessShaded) {
  const double NA = std::numeric_limits<double>::quiet_NaN();
  LagPlot plot;
  plot.first_lag = 1;
  plot.last_lag = 4;
  plot.y.low = -1;
  plot.y.high = 1;
  const Rect r{0, 0, 400, 100};
  struct Case {
    const char* name;
    LagSeries values;  // by lag, from lag 0
    Stroke edges;
    std::vector<double> xs;
  };
  const Case cases[] = {
      {"dotted edge", {NA, 0, 0, 0, 0}, Stroke::DOTTED, {50, 150, 250, 350}},
      {"shaded band reaches the slots' outer edges", {NA, 0, 0, 0, 0}, Stroke::SOLID,
       {0, 50, 150, 250, 350, 400}},
      {"dotted edge without its last lag", {NA, 0, 0, 0, NA}, Stroke::DOTTED, {50, 150, 250}},
      {"a lone dotted value spans its slot", {NA, NA, NA, 0, NA}, Stroke::DOTTED,
       {200, 250, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Point> edge = band_edge(plot, r, c.values, c.edges);
    ASSERT_EQ(edge.size(), c.xs.size());
    for (std::size_t i = 0; i < edge.size(); ++i) {
      EXPECT_DOUBLE_EQ(edge[i].x, c.xs[i]) << i;
      EXPECT_DOUBLE_EQ(edge[i].y, 50) << i;
    }
  }
}

}  // namespace
}  // namespace varnock
