#include "data/differencing.h"

#include "data/aspatial_statistics.h"
#include "data/data_program.h"
#include "data/series_lattices.h"

#include <utility>

namespace varnock {

REAL differenced_cell(const DataProgram& p, std::int16_t r, std::int16_t c) {
  const SPACE& L1 = p.LATTICE1.LAT1;
  const SPACE& L2 = p.LATTICE2.LAT2;
  REAL TEMP_MATRIX_RC = 0.0L;
  REAL SUM1 = 0.0L;
  std::int16_t NEIGHBOR_COUNT = 0;
  if (p.TEMP_DIFF) TEMP_MATRIX_RC = L2(r, c) - L1(r, c);
  if (p.SPACE_DIFF) {
    // With temporal differencing the neighbours come first from the later time.
    const bool ONE = !p.TEMP_DIFF;
    p.NEIGHBOUR_SUM(1, r, c, ONE, SUM1, NEIGHBOR_COUNT);
    SUM1 = SUM1 / NEIGHBOR_COUNT;
    if (p.TEMP_DIFF) {
      TEMP_MATRIX_RC = TEMP_MATRIX_RC - SUM1;
    } else {
      TEMP_MATRIX_RC = L1(r, c) - SUM1;
    }
  }
  if (p.TEMP_DIFF && p.SPACE_DIFF) {
    p.NEIGHBOUR_SUM(1, r, c, true, SUM1, NEIGHBOR_COUNT);
    TEMP_MATRIX_RC = TEMP_MATRIX_RC + SUM1 / NEIGHBOR_COUNT;
  }
  return TEMP_MATRIX_RC;
}

void difference_series(DataProgram& p) {
  write_statistics_heading(p, Table::ASPATIAL_DIFFERENCED);

  std::int16_t REC_NUM = 0;
  std::int16_t OFFSET = 0;
  if (p.TEMP_DIFF) {
    p.TIME = static_cast<std::int16_t>(p.TIME - 1);
    OFFSET = 1;
  }
  p.GRAND_MEAN = 0.0L;
  REAL GRAND_VAR = 0.0L;
  SPACE TEMP_MATRIX{};
  REAL SUM_SQUARES = 0.0L;
  // The differenced series replaces the series it is formed from.
  const LatticeSeries undifferenced = std::move(p.SERIES);
  p.SERIES = classic_series(p.ROWS, p.COLUMNS, p.TIME);

  for (int TINDEX = 1; TINDEX <= p.TIME; ++TINDEX) {
    start_time_sums(p, TINDEX);
    // The operands: the undifferenced lattices of this time and, with temporal
    // differencing, the next, in the buffers the neighbour sums read.
    load_lattice(undifferenced, TINDEX, p.LATTICE1.LAT1);
    load_lattice(undifferenced, TINDEX + OFFSET, p.LATTICE2.LAT2);

    // Every cell from the undifferenced lattices before any result is put back.
    for (std::int16_t RINDEX = 1; RINDEX <= p.ROWS; ++RINDEX) {
      for (std::int16_t CINDEX = 1; CINDEX <= p.COLUMNS; ++CINDEX) {
        TEMP_MATRIX(RINDEX, CINDEX) = differenced_cell(p, RINDEX, CINDEX);
      }
    }
    for (int RINDEX = 1; RINDEX <= p.ROWS; ++RINDEX) {
      for (int CINDEX = 1; CINDEX <= p.COLUMNS; ++CINDEX) {
        const REAL DAT = TEMP_MATRIX(RINDEX, CINDEX);
        p.LATTICE1.LAT1(RINDEX, CINDEX) = DAT;
        p.LATTICE2.LAT2(RINDEX, CINDEX) = DAT;
        p.SERIES.set_value(TINDEX, RINDEX, CINDEX, static_cast<long double>(DAT));
        add_to_sums(p, TINDEX, DAT, GRAND_VAR);
      }
    }
    p.TEMP_FILE1.seek(REC_NUM);
    p.TEMP_FILE1.write(p.LATTICE1.LAT1);
    p.TEMP_FILE2.seek(REC_NUM);
    p.TEMP_FILE2.write(p.LATTICE2.LAT2);

    finish_time_statistics(p, TINDEX, SUM_SQUARES);
    const REAL RATIO = ratio_of(p, TINDEX);
    write_statistics_line(p, Table::ASPATIAL_DIFFERENCED, p.TEMP_DIFF ? TINDEX + 1 : TINDEX, TINDEX,
                          RATIO, SUM_SQUARES);
    ++REC_NUM;
  }

  finish_grand_mean(p, p.TIME);
  GRAND_VAR = grand_variance(p, GRAND_VAR, p.TIME);
  write_statistics_closing(p, Table::ASPATIAL_DIFFERENCED, GRAND_VAR);
}

}  // namespace varnock
