// The correlation matrix of the lag variables.
#pragma once

#include <cassert>

#include "base/profile.h"

namespace varnock {

// Most temporal lag orders of a space-time run.
inline constexpr int TEMP_LAG_LIMIT = 5;

// Largest number of lag variables: 5 temporal lag orders times every spatial
// lag order, plus the cell's own value.
inline constexpr int MATRIX_DIM = TEMP_LAG_LIMIT * (edition::SPACE_LAG_LIMIT + 1) + 1;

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

// The matrix index of the lag variable (k, l) when the spatial lag orders run
// 0 .. L: 0 for the cell's own value (0, 0), then L + 1 indices per temporal lag
// order.
inline int matrix_index(int k, int l, int L) {
  return k == 0 ? 0 : (k - 1) * (L + 1) + l + 1;
}

struct CorrelationState {
  // RP[i][j]: the correlation between lag variables i and j (space-time case),
  // or between spatial lag orders i and j of one time (purely spatial case).
  MATRIX RP;
  // The sample time whose spatial correlations RP holds (purely spatial case).
  int RP_TIME = 0;
};

}  // namespace varnock
