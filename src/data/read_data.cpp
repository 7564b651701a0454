#include "data/read_data.h"

#include "data/aspatial_statistics.h"
#include "data/differencing.h"
#include "data/series_lattices.h"
#include "data/transformations.h"
#include "data/data_program.h"
#include "base/runtime_error.h"

namespace varnock {

void READ_DATA(DataProgram& p) {
  ProcedureScope scope("READ_DATA");

  // 1. An invalid code ends the program before any file is touched.
  TRANSFORM_TYPE TRANSFORM = TRANSFORM_TYPE::NONE;
  Text<50> TRANSFORM_NAME;
  resolve_transformation(p, TRANSFORM, TRANSFORM_NAME);

  // 2.
  p.IN_FILE.reset();
  p.TEMP_FILE1.rewrite();
  p.TEMP_FILE2.rewrite();
  p.SERIES = classic_series(p.ROWS, p.COLUMNS, p.TIME);

  // 3. A later run without transformation repeats nothing of the first table.
  const bool P = TRANSFORM != TRANSFORM_TYPE::NONE || p.FIRST_TIME;
  if (P) {
    write_statistics_heading(p, Table::ASPATIAL);
  }

  // 4. The reading pass: each value read, transformed, summed and stored in
  // the series and both lattice buffers before the next is read; each time's
  // buffers are written to the scratch files as its records.
  p.GRAND_MEAN = 0.0L;
  REAL GRAND_VAR = 0.0L;
  REAL SUM_SQUARES = 0.0L;
  std::int16_t REC_NUM = 0;
  for (int TINDEX = 1; TINDEX <= p.TIME; ++TINDEX) {
    start_time_sums(p, TINDEX);
    for (int RINDEX = 1; RINDEX <= p.ROWS; ++RINDEX) {
      for (int CINDEX = 1; CINDEX <= p.COLUMNS; ++CINDEX) {
        REAL DAT = p.IN_FILE.read_real();
        DAT = transformed(TRANSFORM, p.ASYMPTOTE, DAT);
        add_to_sums(p, TINDEX, DAT, GRAND_VAR);
        p.SERIES.set_value(TINDEX, RINDEX, CINDEX, static_cast<long double>(DAT));
        p.LATTICE1.LAT1(RINDEX, CINDEX) = DAT;
        p.LATTICE2.LAT2(RINDEX, CINDEX) = DAT;
      }
      p.IN_FILE.skip_line();
    }
    p.TEMP_FILE1.seek(REC_NUM);
    p.TEMP_FILE1.write(p.LATTICE1.LAT1);
    p.TEMP_FILE2.seek(REC_NUM);
    p.TEMP_FILE2.write(p.LATTICE2.LAT2);
    ++REC_NUM;

    finish_time_statistics(p, TINDEX, SUM_SQUARES);
    if (P) {
      const REAL RATIO = ratio_of(p, TINDEX);
      write_statistics_line(p, Table::ASPATIAL, TINDEX, TINDEX, RATIO, SUM_SQUARES);
    }
  }

  // 5. Without differencing this is the grand mean the analyses use.
  finish_grand_mean(p, p.TIME);
  if (P) {
    GRAND_VAR = grand_variance(p, GRAND_VAR, p.TIME);
    write_statistics_closing(p, Table::ASPATIAL, GRAND_VAR);
  }

  // 6.
  if (p.TEMP_DIFF || p.SPACE_DIFF) difference_series(p);
}

}  // namespace varnock
