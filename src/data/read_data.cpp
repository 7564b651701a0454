#include "data/read_data.h"

#include "data/aspatial_statistics.h"
#include "data/differencing.h"
#include "data/series_lattices.h"
#include "data/transformations.h"
#include "data/data_state.h"
#include "data/lattice.h"
#include "base/program_base.h"
#include "base/runtime_error.h"

namespace varnock {

void READ_DATA(ProgramBase& p, DataState& d, LatticeState& s, const LagOneSum& neighbours) {
  ProcedureScope scope("READ_DATA");

  // 1. An invalid code ends the program before any file is touched.
  TRANSFORM_TYPE TRANSFORM = TRANSFORM_TYPE::NONE;
  Text<50> TRANSFORM_NAME;
  resolve_transformation(p, TRANSFORM, TRANSFORM_NAME);

  // 2.
  d.IN_FILE.reset();
  s.TEMP_FILE1.rewrite();
  s.TEMP_FILE2.rewrite();
  s.SERIES = classic_series(p.ROWS, p.COLUMNS, p.TIME);

  // 3. A later run without transformation repeats nothing of the first table.
  const bool P = TRANSFORM != TRANSFORM_TYPE::NONE || d.FIRST_TIME;
  if (P) {
    write_statistics_heading(p.TABLES, Table::ASPATIAL);
  }

  // 4. The reading pass: each value read, transformed, summed and stored in
  // the series and both lattice buffers before the next is read; each time's
  // buffers are written to the scratch files as its records.
  s.GRAND_MEAN = 0.0L;
  REAL GRAND_VAR = 0.0L;
  REAL SUM_SQUARES = 0.0L;
  std::int16_t REC_NUM = 0;
  for (int TINDEX = 1; TINDEX <= p.TIME; ++TINDEX) {
    start_time_sums(s, TINDEX);
    for (int RINDEX = 1; RINDEX <= p.ROWS; ++RINDEX) {
      for (int CINDEX = 1; CINDEX <= p.COLUMNS; ++CINDEX) {
        REAL DAT = d.IN_FILE.read_real();
        DAT = transformed(TRANSFORM, p.ASYMPTOTE, DAT);
        add_to_sums(s, TINDEX, DAT, GRAND_VAR);
        s.SERIES.set_value(TINDEX, RINDEX, CINDEX, static_cast<long double>(DAT));
        s.LATTICE1.LAT1(RINDEX, CINDEX) = DAT;
        s.LATTICE2.LAT2(RINDEX, CINDEX) = DAT;
      }
      d.IN_FILE.skip_line();
    }
    s.TEMP_FILE1.seek(REC_NUM);
    s.TEMP_FILE1.write(s.LATTICE1.LAT1);
    s.TEMP_FILE2.seek(REC_NUM);
    s.TEMP_FILE2.write(s.LATTICE2.LAT2);
    ++REC_NUM;

    finish_time_statistics(s, p.CELLS, TINDEX, SUM_SQUARES);
    if (P) {
      const REAL RATIO = ratio_of(s, TINDEX);
      write_statistics_line(p.TABLES, s, p.CELLS, Table::ASPATIAL, TINDEX, TINDEX, RATIO,
                            SUM_SQUARES);
    }
  }

  // 5. Without differencing this is the grand mean the analyses use.
  finish_grand_mean(s, p.CELLS, p.TIME);
  if (P) {
    GRAND_VAR = grand_variance(s, p.CELLS, GRAND_VAR, p.TIME);
    write_statistics_closing(p.TABLES, s, Table::ASPATIAL, GRAND_VAR);
  }

  // 6.
  if (p.TEMP_DIFF || p.SPACE_DIFF) difference_series(p, s, p.TABLES, neighbours);
}

}  // namespace varnock
