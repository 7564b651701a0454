// The correlation matrix of the lag variables.
#pragma once

#include <cassert>

#include "editions/profile.h"

namespace varnock {

// Largest number of lag variables: 5 temporal lag orders times every spatial
// lag order, plus the cell's own value.
inline constexpr int MATRIX_DIM = 5 * (edition::SPACE_LAG_LIMIT + 1) + 1;

// A square table of REAL indexed from 0 in both directions: M[i][j].
struct MATRIX {
  REAL e[MATRIX_DIM][MATRIX_DIM];

  REAL* operator[](int i) {
    assert(i >= 0 && i < MATRIX_DIM);
    return e[i];
  }
  const REAL* operator[](int i) const {
    assert(i >= 0 && i < MATRIX_DIM);
    return e[i];
  }
};

struct CorrelationState {
  // RP[i][j]: the correlation between lag variables i and j (space-time case),
  // or between spatial lag orders i and j of one time (purely spatial case).
  MATRIX RP;
};

}  // namespace varnock
