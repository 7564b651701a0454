#include "inference/lag_fields.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "neighbours/neighbour_table.h"
#include "neighbours/proximity_patterns.h"

namespace varnock {

// With y = x - centre, a cell's weighted neighbour mean minus the centre is
//   (WEIGHT / n) * sum(b_q * y_q) + centre * (WEIGHT * sum(b_q) / n - 1),
// b_q the barrier factor of neighbour q: the sums run over centred values,
// which keeps them free of cancellation when the data sit far from 0, and the
// second term is fixed by the lattice's shape. With weight_deviations the
// factors multiply the deviations themselves and the second term is 0.
LagFields::LagFields(const NeighbourDesign& design)
    : rows_(design.rows),
      columns_(design.columns),
      cells_(design.rows * design.columns),
      max_lag_(design.max_lag),
      ring_(pattern_of(design.mask).shape == Shape::RING),
      barrier_(design.barrier) {
  assert(rows_ >= 1 && rows_ <= RMAX && columns_ >= 1 && columns_ <= CMAX);
  assert(max_lag_ >= 0 && max_lag_ <= edition::SPACE_LAG_LIMIT);

  // The neighbours, the in-lattice test and the barrier products are the
  // neighbour table's; the products are taken in binary64.
  NeighbourInputs inputs;
  inputs.mask = design.mask;
  inputs.rows = rows_;
  inputs.columns = columns_;
  inputs.weight.assign(design.weight.begin(), design.weight.begin() + max_lag_ + 1);
  inputs.barrier = barrier_;
  if (barrier_) inputs.bar_strength.assign(design.bar_strength.begin(), design.bar_strength.end());
  const NeighbourTable table(std::move(inputs));

  column_factor_.assign(static_cast<std::size_t>(columns_) * columns_, 1.0);
  if (barrier_) {
    for (int c1 = 1; c1 <= columns_; ++c1) {
      for (int c = 1; c <= columns_; ++c)
        column_factor_[static_cast<std::size_t>(c1 - 1) * columns_ + (c - 1)] =
            table.barrier_product<double>(c, c1);
    }
  }

  const std::size_t entries = static_cast<std::size_t>(lags()) * cells_;
  count_.assign(entries, 0);
  scale_.assign(entries, 0.0);
  mass_.assign(entries, 0.0);
  first_.assign(entries + 1, 0);
  for (int lag = 0; lag <= max_lag_; ++lag) {
    for (int i = 0; i < cells_; ++i) {
      const std::size_t at = index(lag, i);
      first_[at] = static_cast<std::int32_t>(neighbour_.size());
      if (lag == 0) {
        // The cell itself, unweighted.
        count_[at] = 1;
        scale_[at] = 1.0;
        continue;
      }
      const int r1 = i / columns_ + 1, c1 = i % columns_ + 1;
      int count = 0;
      double factors = 0.0;
      table.for_each_neighbour(lag, r1, c1, [&](int row, int col) {
        const double b = barrier_factor(col, c1);
        ++count;
        factors += b;
        if (!ring_) {
          neighbour_.push_back(table.cell_index(row, col));
          factor_.push_back(b);
        }
      });
      count_[at] = static_cast<std::int16_t>(count);
      if (count > 0) {
        scale_[at] = design.weight[lag] / count;
        mass_[at] = design.weight_deviations ? 0.0 : design.weight[lag] * factors / count - 1.0;
      }
    }
  }
  first_[entries] = static_cast<std::int32_t>(neighbour_.size());
}

double LagFields::barrier_factor(int a, int b) const {
  return column_factor_[static_cast<std::size_t>(b - 1) * columns_ + (a - 1)];
}

void LagFields::compute(const double* x, double centre, double* out,
                        std::vector<double>& scratch) const {
  // Lag 0: the centred values themselves.
  for (int i = 0; i < cells_; ++i)
    out[i] = x[i] - centre;
  if (max_lag_ == 0) return;
  const double* y = out;
  if (ring_) {
    ring_sums(y, out, scratch);
  } else {
    listed_sums(y, out);
  }
  for (int lag = 1; lag <= max_lag_; ++lag) {
    for (int i = 0; i < cells_; ++i) {
      const std::size_t at = index(lag, i);
      out[at] = count_[at] > 0 ? scale_[at] * out[at] + centre * mass_[at] : 0.0;
    }
  }
}

// out[lag, i] := the sum of b_q * y_q over the neighbours of i at each lag >= 1.
void LagFields::listed_sums(const double* y, double* out) const {
  for (int lag = 1; lag <= max_lag_; ++lag) {
    for (int i = 0; i < cells_; ++i) {
      const std::size_t at = index(lag, i);
      double sum = 0.0;
      for (std::int32_t k = first_[at]; k < first_[at + 1]; ++k)
        sum += factor_[k] * y[neighbour_[k]];
      out[at] = sum;
    }
  }
}

// The same for the square pattern: the ring at lag l is the square of
// half-width l less the square of half-width l - 1, both cut to the lattice, and
// each square's sum is four entries of a table of prefix sums. Barrier factors
// depend on the centre's column, so with barriers each centre column has its
// table of column-weighted prefix sums.
void LagFields::ring_sums(const double* y, double* out, std::vector<double>& scratch) const {
  const int width = columns_ + 1;
  scratch.assign(static_cast<std::size_t>(rows_ + 1) * width, 0.0);
  double* P = scratch.data();  // P[r * width + c]: sum over rows < r, columns < c
  const int tables = barrier_ ? columns_ : 1;
  for (int t = 0; t < tables; ++t) {
    const double* factor = &column_factor_[static_cast<std::size_t>(t) * columns_];
    for (int r = 0; r < rows_; ++r) {
      double row_sum = 0.0;
      for (int c = 0; c < columns_; ++c) {
        row_sum += factor[c] * y[r * columns_ + c];
        P[(r + 1) * width + c + 1] = P[r * width + c + 1] + row_sum;
      }
    }
    const int c_first = barrier_ ? t : 0;
    const int c_last = barrier_ ? t : columns_ - 1;
    for (int r = 0; r < rows_; ++r) {
      for (int c = c_first; c <= c_last; ++c) {
        const int i = r * columns_ + c;
        double inner = P[(r + 1) * width + c + 1] - P[r * width + c + 1] - P[(r + 1) * width + c] +
                       P[r * width + c];
        for (int lag = 1; lag <= max_lag_; ++lag) {
          const int r0 = std::max(r - lag, 0), r1 = std::min(r + lag, rows_ - 1) + 1;
          const int c0 = std::max(c - lag, 0), c1 = std::min(c + lag, columns_ - 1) + 1;
          const double square =
              P[r1 * width + c1] - P[r0 * width + c1] - P[r1 * width + c0] + P[r0 * width + c0];
          out[index(lag, i)] = square - inner;
          inner = square;
        }
      }
    }
  }
}

}  // namespace varnock
