/*
 * Turns a pattern's candidates into stored offsets and, on request, into per-cell neighbour lists.
 * The constructor does the first for every lag at once; list() does the second for one lag,
 * walking the cells row after row and appending to one shared vector. Reading a lag's lists or
 * counts requires that list() has run for it.
 */
#include "neighbours/neighbour_table.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace varnock {

NeighbourTable::NeighbourTable(NeighbourInputs inputs) : in_(std::move(inputs)) {
  assert(in_.rows >= 1 && in_.columns >= 1 && !in_.weight.empty());
  assert(in_.present.empty() || in_.present.size() == cells());
  const int lags = max_lag() + 1;
  // One entry more than there are lags, so that each lag ends where the next begins, the last
  // included: rook with largest lag 2 gives 0, 1, 5, 9.
  offset_first_.assign(static_cast<std::size_t>(lags) + 1, 0);
  offset_.push_back({0, 0});  // lag 0: the cell itself
  for (int lag = 1; lag < lags; ++lag) {
    offset_first_[static_cast<std::size_t>(lag)] = static_cast<int>(offset_.size());
    // With the centre at (0, 0) the visited positions are themselves the offsets.
    for_each_candidate(pattern(), lag, 0, 0, [&](int dr, int dc) {
      offset_.push_back({dr, dc});
      max_dr_ = std::max(max_dr_, std::abs(dr));
      max_dc_ = std::max(max_dc_, std::abs(dc));
    });
  }
  offset_first_[static_cast<std::size_t>(lags)] = static_cast<int>(offset_.size());
  listed_.assign(static_cast<std::size_t>(lags), false);
  list_.assign(static_cast<std::size_t>(lags), {});
  first_.assign(static_cast<std::size_t>(lags), {});
  count_.assign(static_cast<std::size_t>(lags), {});
}

int NeighbourTable::count_neighbours(int lag, int r1, int c1) const {
  int n = 0;
  for_each_neighbour(lag, r1, c1, [&n](int, int) { ++n; });
  return n;
}

void NeighbourTable::list(int lag) {
  assert(lag >= 0 && lag <= max_lag());
  if (listed(lag)) return;
  const std::size_t l = static_cast<std::size_t>(lag);
  std::vector<Listed>& out = list_[l];
  std::vector<std::size_t>& first = first_[l];
  std::vector<std::int32_t>& count = count_[l];
  first.assign(cells(), 0);
  count.assign(cells(), 0);
  for (int r = 1; r <= rows(); ++r) {
    for (int c = 1; c <= columns(); ++c) {
      const std::size_t at = cell_index(r, c);
      // Kept as an index, not a pointer, because `out` may move its storage as it grows.
      first[at] = out.size();
      if (lag == 0) {
        if (present(r, c)) out.push_back({r, c, 1.0L});
      } else {
        for_each_neighbour(lag, r, c,
                           [&](int row, int col) { out.push_back({row, col, factor(lag, c, col)}); });
      }
      count[at] = static_cast<std::int32_t>(out.size() - first[at]);
    }
  }
  listed_[static_cast<std::size_t>(lag)] = true;
}

}  // namespace varnock
