// The lattice types, the lattice buffers and the scratch lattice files.
#pragma once

#include <cassert>

#include "data/lattice_series.h"
#include "data/scratch_file.h"
#include "base/profile.h"
#include "base/parameters.h"

namespace varnock {

// Column index range of the lattice storage: the margin -8..0 and the data
// columns 1..20. The margin holds 0 and is only moved with whole records.
inline constexpr int COL_FIRST = -8;
inline constexpr int COL_LAST = CMAX;
inline constexpr int ROW_LENGTH = COL_LAST - COL_FIRST + 1;  // 29

// A lattice: rows 1..20 of columns -8..20, stored row after row.
struct SPACE {
  REAL cell[RMAX][ROW_LENGTH];

  REAL& operator()(int row, int col) {
    assert(row >= 1 && row <= RMAX && col >= COL_FIRST && col <= COL_LAST);
    return cell[row - 1][col - COL_FIRST];
  }
  const REAL& operator()(int row, int col) const {
    assert(row >= 1 && row <= RMAX && col >= COL_FIRST && col <= COL_LAST);
    return cell[row - 1][col - COL_FIRST];
  }
};

struct SPACE_MATRIX1 {
  SPACE LAT1;
};
struct SPACE_MATRIX2 {
  SPACE LAT2;
};

// One scratch record is the image of one SPACE: 20 x 29 elements.
inline constexpr int RECORD_SIZE = RMAX * ROW_LENGTH * REAL::FILE_BYTES;

struct LatticeState {
  // The analysed series: the data as read and transformed, then differenced;
  // every analysis reads it. The lattice buffers and the scratch files below
  // are its export, written where the data preparation writes them.
  LatticeSeries SERIES;
  SPACE_MATRIX1 LATTICE1;
  SPACE_MATRIX2 LATTICE2;
  ScratchFile TEMP_FILE1;   // "Temp1"
  ScratchFile TEMP_FILE2;   // "Temp2"
  REAL MEAN[TMAX + 1];      // per sample time 1..20
  REAL VARIANCE[TMAX + 1];  // per sample time 1..20
  REAL GRAND_MEAN;
};

}  // namespace varnock
