#include "neighbours/proximity_patterns.h"

#include <cassert>

namespace varnock {
namespace {

// Lag-1 offsets of the scaled patterns, in visiting order.
constexpr Offset ROOK_UNIT[] = {{+1, 0}, {-1, 0}, {0, +1}, {0, -1}};
constexpr Offset BISHOP_UNIT[] = {{+1, +1}, {-1, +1}, {-1, -1}, {+1, -1}};
// The rook four, then the bishop four.
constexpr Offset QUEEN_UNIT[] = {{+1, 0},  {-1, 0},  {0, +1},  {0, -1},
                                 {+1, +1}, {-1, +1}, {-1, -1}, {+1, -1}};
constexpr Offset ACROSS_ROWS_UNIT[] = {{0, +1}, {0, -1}};
constexpr Offset DOWN_ROWS_UNIT[] = {{+1, 0}, {-1, 0}};

// The Besag cell sets of lags 1 to 7, in visiting order. Lag 4 takes the eight
// knight's-move cells (two rows and one column, or one row and two columns),
// which no other lag visits.
constexpr Offset BESAG_1[] = {{+1, 0}, {-1, 0}, {0, +1}, {0, -1}};
constexpr Offset BESAG_2[] = {{+1, +1}, {-1, +1}, {-1, -1}, {+1, -1}};
constexpr Offset BESAG_3[] = {{+2, 0}, {-2, 0}, {0, +2}, {0, -2}};
constexpr Offset BESAG_4[] = {{+2, +1}, {+2, -1}, {+1, +2}, {-1, +2},
                              {-2, +1}, {-2, -1}, {-1, -2}, {+1, -2}};
constexpr Offset BESAG_5[] = {{+3, 0},  {-3, 0},  {0, +3},  {0, -3},
                              {+2, +2}, {-2, +2}, {-2, -2}, {+2, -2}};
constexpr Offset BESAG_6[] = {{+3, +1}, {+3, -1}, {+1, +3}, {-1, +3},
                              {-3, +1}, {-3, -1}, {-1, -3}, {+1, -3}};
constexpr Offset BESAG_7[] = {{+4, 0},  {-4, 0},  {0, +4},  {0, -4},  {+3, +2}, {+3, -2},
                              {+2, +3}, {+2, -3}, {-2, +3}, {-2, -3}, {-3, +2}, {-3, -2}};
constexpr std::span<const Offset> BESAG_RINGS[] = {BESAG_1, BESAG_2, BESAG_3, BESAG_4,
                                                   BESAG_5, BESAG_6, BESAG_7};

// By dialogue code; code 7 (Besag) is accepted although the dialogue does not
// offer it.
const ProximityPattern PATTERNS[] = {
    {1, ROOK, "Rook", Shape::SCALED, ROOK_UNIT, {}},
    {2, BISHOP, "Bishop", Shape::SCALED, BISHOP_UNIT, {}},
    {3, QUEEN, "Queen", Shape::SCALED, QUEEN_UNIT, {}},
    {4, SQUARE, "Square", Shape::RING, {}, {}},
    {5, X, "rows only", Shape::SCALED, ACROSS_ROWS_UNIT, {}},
    {6, Y, "columns only", Shape::SCALED, DOWN_ROWS_UNIT, {}},
    {7, BESAG, "Besag", Shape::BY_LAG, {}, BESAG_RINGS},
};

}  // namespace

const ProximityPattern* pattern_by_code(int code) {
  for (const ProximityPattern& pattern : PATTERNS) {
    if (pattern.code == code) return &pattern;
  }
  return nullptr;
}

const ProximityPattern& pattern_of(MASK_TYPE mask) {
  for (const ProximityPattern& pattern : PATTERNS) {
    if (pattern.mask == mask) return pattern;
  }
  assert(false && "every MASK_TYPE has a pattern");
  return PATTERNS[0];
}

}  // namespace varnock
