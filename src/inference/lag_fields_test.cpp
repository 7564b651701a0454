/*
 * Checks the prefix-sum and neighbour-list results of LagFields against sums formed directly over
 * NeighbourTable, for three masks with and without barriers. Both sides get the same design and
 * the same 7 by 9 lattice, and every cell is compared at lags 1 to 4.
 */
#include "inference/lag_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "neighbours/neighbour_table.h"

namespace varnock {
namespace {

// The fast form of the neighbour means (prefix-sum rings of the square
// pattern, the listed cells of the others) against a plain sum over the
// neighbour table's listed neighbours: weight / n * sum(b_q x_q) - centre.
TEST(LagFields, RingsAndListsAreTheNeighbourTablesMeans) {
  for (MASK_TYPE mask : {SQUARE, QUEEN, BESAG}) {
    for (bool barrier : {false, true}) {
      NeighbourDesign d;
      d.rows = 7;
      d.columns = 9;
      d.mask = mask;
      d.max_lag = 4;
      d.weight = {1.0, 0.9, 0.5, 1.0 / 3, 0.25};
      d.barrier = barrier;
      for (int k = 0; k <= CMAX; ++k)
        d.bar_strength[k] = 0.4 + 0.07 * k;
      const LagFields fields(d);

      NeighbourInputs in;
      in.mask = mask;
      in.rows = d.rows;
      in.columns = d.columns;
      in.weight.assign(d.weight.begin(), d.weight.begin() + 5);
      in.barrier = barrier;
      in.bar_strength.assign(d.bar_strength.begin(), d.bar_strength.end());
      const NeighbourTable table(in);

      std::vector<double> x(63);
      // The values stay between 9 and 11, so the centre of 10.2 leaves deviations of both signs
      // and the term with mass_ counts wherever the weights do not average 1.
      for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 10.0 + std::sin(1.7 * static_cast<double>(i));
      const double centre = 10.2;
      // Five blocks of 63 values: compute also writes lag 0, which the loop below does not
      // compare.
      std::vector<double> out(5 * x.size()), scratch;
      fields.compute(x.data(), centre, out.data(), scratch);

      for (int lag = 1; lag <= 4; ++lag) {
        for (int r = 1; r <= d.rows; ++r) {
          for (int c = 1; c <= d.columns; ++c) {
            double sum = 0;
            int n = 0;
            table.for_each_neighbour(lag, r, c, [&](int row, int col) {
              sum += table.barrier_product<double>(col, c) * x[table.cell_index(row, col)];
              ++n;
            });
            // A cell without neighbours must give 0, not -centre; the test on n also avoids
            // dividing by zero.
            const double expected = n > 0 ? d.weight[lag] / n * sum - centre : 0.0;
            const std::size_t at = static_cast<std::size_t>(lag) * x.size() + table.cell_index(r, c);
            EXPECT_NEAR(out[at], expected, 1e-12)
                << mask << " barrier " << barrier << " lag " << lag << " (" << r << "," << c << ")";
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace varnock
