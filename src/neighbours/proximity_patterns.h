// The proximity patterns: one table from the pattern code of the dialogue to
// the pattern the neighbour enumeration uses, its name in the run summary and
// its candidate cells at each spatial lag. The reconciliation, the checks made
// before a run, the run summary and the enumeration all read this table.
#pragma once

#include <cstdint>
#include <span>

#include "base/parameters.h"

namespace varnock {

// A cell given by its offset from the centre cell.
struct Offset {
  int row;
  int col;
};

// How a pattern's candidates at lag L are formed.
enum class Shape {
  SCALED,  // the lag-1 offsets `unit`, each multiplied by L
  RING,    // the whole ring of cells whose larger distance in rows or columns is L
  BY_LAG,  // a fixed cell set per lag: `by_lag[L - 1]`; none beyond the last
};

struct ProximityPattern {
  std::int16_t code;  // the code typed in the dialogue (CHPROX)
  MASK_TYPE mask;
  const char* summary_name;  // in the run summary
  Shape shape;
  std::span<const Offset> unit;
  std::span<const std::span<const Offset>> by_lag;
};

// The pattern of a code, or nullptr for a code that names none.
const ProximityPattern* pattern_by_code(int code);
const ProximityPattern& pattern_of(MASK_TYPE mask);

// Calls visit(ROW, COL) for every candidate of `lag` (>= 1) around (r1, c1), in
// the pattern's visiting order; candidates may lie outside the lattice.
template <typename Visit>
void for_each_candidate(const ProximityPattern& pattern, int lag, int r1, int c1, Visit&& visit) {
  const int L = lag;
  switch (pattern.shape) {
    case Shape::SCALED:
      for (const Offset& o : pattern.unit)
        visit(r1 + o.row * L, c1 + o.col * L);
      break;
    case Shape::RING:
      for (int CINC = -L; CINC <= L; ++CINC)
        visit(r1 + L, c1 + CINC);
      for (int CINC = -L; CINC <= L; ++CINC)
        visit(r1 - L, c1 + CINC);
      for (int RINC = -L + 1; RINC <= L - 1; ++RINC)
        visit(r1 + RINC, c1 + L);
      for (int RINC = -L + 1; RINC <= L - 1; ++RINC)
        visit(r1 + RINC, c1 - L);
      break;
    case Shape::BY_LAG:
      if (L >= 1 && L <= static_cast<int>(pattern.by_lag.size())) {
        for (const Offset& o : pattern.by_lag[static_cast<std::size_t>(L - 1)])
          visit(r1 + o.row, c1 + o.col);
      }
      break;
  }
}

}  // namespace varnock
