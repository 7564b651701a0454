#include "spacetime/determinant.h"

#include <cassert>
#include <cmath>

#include "base/profile.h"
#include "base/runtime_error.h"

namespace varnock {
namespace {

// Row and column indices of the working matrix, 0 .. DETERMINANT_SIZE.
using ELEMENT = int;
// Pivot rows by column, indexed 1 .. DETERMINANT_SIZE.
using VECTOR1 = std::int16_t[edition::DETERMINANT_SIZE + 1];

// The row r in A .. LENGTH holding the largest signed value of column A. The
// diagonal is the first candidate and a later row wins only when strictly
// greater, so among equal values the lowest row is taken.
ELEMENT LARGE(const MATRIX& MAT, ELEMENT LENGTH, ELEMENT A) {
  assert(A < LENGTH);
  ELEMENT best = A;
  for (ELEMENT r = A + 1; r <= LENGTH; ++r) {
    if (MAT[r][A] > MAT[best][A]) best = r;
  }
  return best;
}

// MAT[r][COLUMN] := A * MAT[r][COLUMN] for r = ROW .. LENGTH.
void VECTOR_SCALE(MATRIX& MAT, ELEMENT LENGTH, ELEMENT ROW, ELEMENT COLUMN, REAL A) {
  for (ELEMENT r = ROW; r <= LENGTH; ++r)
    MAT[r][COLUMN] = A * MAT[r][COLUMN];
}

// MAT[r][COL2] := A * MAT[r][COL1] + MAT[r][COL2] for r = ROW .. LENGTH.
void VECTOR_ADD(MATRIX& MAT, ELEMENT LENGTH, ELEMENT ROW, ELEMENT COL1, ELEMENT COL2, REAL A) {
  for (ELEMENT r = ROW; r <= LENGTH; ++r)
    MAT[r][COL2] = A * MAT[r][COL1] + MAT[r][COL2];
}

// The most negative entry of column A at or below the diagonal (the lowest row
// among equals), or A itself when none is negative.
ELEMENT most_negative(const MATRIX& MAT, ELEMENT LENGTH, ELEMENT A) {
  ELEMENT least = A;
  for (ELEMENT r = A + 1; r <= LENGTH; ++r) {
    if (MAT[r][A] < MAT[least][A]) least = r;
  }
  return least;
}

}  // namespace

void DETERMINANT(MATRIX MAT, std::int16_t DIMENSION, REAL& DET1) {
  ProcedureScope scope("DETERMINANT");
  assert(DIMENSION >= 0 && DIMENSION <= edition::DETERMINANT_SIZE);

  const ELEMENT n = DIMENSION;
  const ELEMENT LAST = n - 1;
  VECTOR1 PIVOT = {};
  REAL TEMP;
  REAL DET2;

  // Elimination with the multipliers kept below the diagonal. Rows are
  // exchanged column by column, only from the pivot column on.
  for (ELEMENT INDEX1 = 1; INDEX1 <= LAST; ++INDEX1) {
    const ELEMENT k = INDEX1;
    const ELEMENT FIRST = k + 1;
    ELEMENT PIV_INDEX = LARGE(MAT, n, k);
    if (MAT[PIV_INDEX][k] == 0.0L) {
      // The largest signed value is 0, yet the column may still hold negative
      // entries: the most negative of them serves as pivot. Only a column that
      // is 0 at and below the diagonal is left as it is; it makes the
      // determinant 0 and moves no row.
      PIV_INDEX = most_negative(MAT, n, k);
      if (MAT[PIV_INDEX][k] == 0.0L) {
        PIVOT[k] = static_cast<std::int16_t>(k);
        continue;
      }
    }
    PIVOT[k] = static_cast<std::int16_t>(PIV_INDEX);

    if (PIV_INDEX != k) {
      TEMP = MAT[PIV_INDEX][k];
      MAT[PIV_INDEX][k] = MAT[k][k];
      MAT[k][k] = TEMP;
    }
    TEMP = -1.0L / MAT[k][k];
    VECTOR_SCALE(MAT, n, k + 1, k, TEMP);  // column k below the diagonal: negated multipliers

    for (ELEMENT INDEX2 = FIRST; INDEX2 <= n; ++INDEX2) {
      const ELEMENT j = INDEX2;
      TEMP = MAT[PIV_INDEX][j];
      if (PIV_INDEX != k) {
        MAT[PIV_INDEX][j] = MAT[k][j];
        MAT[k][j] = TEMP;
      }
      VECTOR_ADD(MAT, n, k + 1, k, j, TEMP);
    }
  }
  if (n >= 1) PIVOT[n] = static_cast<std::int16_t>(n);

  // The product of the diagonal as a mantissa in [1, 10) and a power of ten, so
  // that long products neither overflow nor underflow on the way.
  DET1 = 1.0L;
  DET2 = 0.0L;
  for (ELEMENT INDEX1 = 1; INDEX1 <= n; ++INDEX1) {
    if (PIVOT[INDEX1] != INDEX1) DET1 = -DET1;
    DET1 = DET1 * MAT[INDEX1][INDEX1];
    if (DET1 == 0.0L) break;
    while (std::fabs(static_cast<long double>(DET1)) < 1.0L) {
      DET1 = DET1 * 10.0L;
      DET2 = DET2 - 1.0L;
    }
    while (std::fabs(static_cast<long double>(DET1)) >= 10.0L) {
      DET1 = DET1 / 10.0L;
      DET2 = DET2 + 1.0L;
    }
  }
  // The power of ten is applied through the exponential, whose rounding the
  // result carries; an exact 0 stays 0.
  if (DET1 != 0.0L) DET1 = DET1 * std::exp(DET2 * edition::ln_10());
}

}  // namespace varnock
