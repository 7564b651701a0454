#include "data/differencing.h"

#include "base/parameters.h"
#include "base/table_writer.h"
#include "data/aspatial_statistics.h"
#include "data/lattice.h"
#include "data/series_lattices.h"

#include <utility>

namespace varnock {

REAL differenced_cell(bool TEMP_DIFF, bool SPACE_DIFF, const SPACE& L1, const SPACE& L2,
                      const LagOneSum& neighbours, std::int16_t r, std::int16_t c) {
  REAL TEMP_MATRIX_RC = 0.0L;
  REAL SUM1 = 0.0L;
  std::int16_t NEIGHBOR_COUNT = 0;
  if (TEMP_DIFF) TEMP_MATRIX_RC = L2(r, c) - L1(r, c);
  if (SPACE_DIFF) {
    // With temporal differencing the neighbours come first from the later time.
    neighbours(TEMP_DIFF ? L2 : L1, r, c, SUM1, NEIGHBOR_COUNT);
    SUM1 = SUM1 / NEIGHBOR_COUNT;
    if (TEMP_DIFF) {
      TEMP_MATRIX_RC = TEMP_MATRIX_RC - SUM1;
    } else {
      TEMP_MATRIX_RC = L1(r, c) - SUM1;
    }
  }
  if (TEMP_DIFF && SPACE_DIFF) {
    neighbours(L1, r, c, SUM1, NEIGHBOR_COUNT);
    TEMP_MATRIX_RC = TEMP_MATRIX_RC + SUM1 / NEIGHBOR_COUNT;
  }
  return TEMP_MATRIX_RC;
}

void difference_series(ParameterSet& run, LatticeState& s, TableWriter& TABLES,
                       const LagOneSum& neighbours) {
  write_statistics_heading(TABLES, Table::ASPATIAL_DIFFERENCED);

  std::int16_t REC_NUM = 0;
  std::int16_t OFFSET = 0;
  if (run.TEMP_DIFF) {
    run.TIME = static_cast<std::int16_t>(run.TIME - 1);
    OFFSET = 1;
  }
  s.GRAND_MEAN = 0.0L;
  REAL GRAND_VAR = 0.0L;
  SPACE TEMP_MATRIX{};
  REAL SUM_SQUARES = 0.0L;
  // The differenced series replaces the series it is formed from.
  const LatticeSeries undifferenced = std::move(s.SERIES);
  s.SERIES = classic_series(run.ROWS, run.COLUMNS, run.TIME);

  for (int TINDEX = 1; TINDEX <= run.TIME; ++TINDEX) {
    start_time_sums(s, TINDEX);
    // The operands: the undifferenced lattices of this time and, with temporal
    // differencing, the next, in the buffers the neighbour sums read.
    load_lattice(undifferenced, TINDEX, s.LATTICE1.LAT1);
    load_lattice(undifferenced, TINDEX + OFFSET, s.LATTICE2.LAT2);

    // Every cell from the undifferenced lattices before any result is put back.
    for (std::int16_t RINDEX = 1; RINDEX <= run.ROWS; ++RINDEX) {
      for (std::int16_t CINDEX = 1; CINDEX <= run.COLUMNS; ++CINDEX) {
        TEMP_MATRIX(RINDEX, CINDEX) =
            differenced_cell(run.TEMP_DIFF, run.SPACE_DIFF, s.LATTICE1.LAT1, s.LATTICE2.LAT2,
                             neighbours, RINDEX, CINDEX);
      }
    }
    for (int RINDEX = 1; RINDEX <= run.ROWS; ++RINDEX) {
      for (int CINDEX = 1; CINDEX <= run.COLUMNS; ++CINDEX) {
        const REAL DAT = TEMP_MATRIX(RINDEX, CINDEX);
        s.LATTICE1.LAT1(RINDEX, CINDEX) = DAT;
        s.LATTICE2.LAT2(RINDEX, CINDEX) = DAT;
        s.SERIES.set_value(TINDEX, RINDEX, CINDEX, static_cast<long double>(DAT));
        add_to_sums(s, TINDEX, DAT, GRAND_VAR);
      }
    }
    s.TEMP_FILE1.seek(REC_NUM);
    s.TEMP_FILE1.write(s.LATTICE1.LAT1);
    s.TEMP_FILE2.seek(REC_NUM);
    s.TEMP_FILE2.write(s.LATTICE2.LAT2);

    finish_time_statistics(s, run.CELLS, TINDEX, SUM_SQUARES);
    const REAL RATIO = ratio_of(s, TINDEX);
    write_statistics_line(TABLES, s, run.CELLS, Table::ASPATIAL_DIFFERENCED,
                          run.TEMP_DIFF ? TINDEX + 1 : TINDEX, TINDEX, RATIO, SUM_SQUARES);
    ++REC_NUM;
  }

  finish_grand_mean(s, run.CELLS, run.TIME);
  GRAND_VAR = grand_variance(s, run.CELLS, GRAND_VAR, run.TIME);
  write_statistics_closing(TABLES, s, Table::ASPATIAL_DIFFERENCED, GRAND_VAR);
}

}  // namespace varnock
