// The aspatial statistics of every sample time and of the whole series, and the
// two tables that report them: without differencing (after the reading pass)
// and with differencing (after the differencing pass).
//
// While a time is processed MEAN[t] and VARIANCE[t] hold the running sum and
// the running sum of squares of its values, GRAND_MEAN and READ_DATA's
// GRAND_VAR those of the whole series; the finishing steps turn them into the
// mean and the variance (divisor n, not n - 1).
#pragma once

#include "data/transformations.h"
#include "editions/profile.h"
#include "run/text.h"

namespace varnock {

struct Program;

enum class StatisticsTable { WITHOUT_DIFFERENCING, WITH_DIFFERENCING };

// MEAN[t] := 0, VARIANCE[t] := 0.
void start_time_sums(Program& p, int t);

// Adds DAT to MEAN[t], DAT^2 to VARIANCE[t], DAT to GRAND_MEAN and DAT^2 to
// GRAND_VAR, in this order, each sum rounded to REAL.
void add_to_sums(Program& p, int t, REAL DAT, REAL& GRAND_VAR);

// From the sums of time t over CELLS values: MEAN[t] := S1 / n, SUM_SQUARES :=
// S2, VARIANCE[t] := S2 / n - MEAN[t]^2. Reads CELLS.
void finish_time_statistics(Program& p, int t, REAL& SUM_SQUARES);

// VARIANCE[t] / MEAN[t], or 0 when MEAN[t] is 0.
REAL ratio_of(const Program& p, int t);

// GRAND_MEAN := GRAND_MEAN / N and, returned, the grand variance
// GRAND_VAR / N - GRAND_MEAN^2, where N = times x CELLS.
void finish_grand_mean(Program& p, int times);
REAL grand_variance(const Program& p, REAL GRAND_VAR, int times);

// The heading of a table, wholly to FILOUT, then wholly to OUT. Reads
// TRANSFORM_CODE, ASYMPTOTE and (with differencing) TEMP_DIFF, SPACE_DIFF.
void write_statistics_heading(Program& p, StatisticsTable table, TRANSFORM_TYPE TRANSFORM,
                              const Text<50>& TRANSFORM_NAME);

// The table line for time t, to FILOUT, then to OUT: label integer 3, MEAN[t]
// fixed 10.4, VARIANCE[t] 10.2, RATIO 10.2, SUM_SQUARES 12.2.
void write_statistics_line(Program& p, int label, int t, REAL RATIO, REAL SUM_SQUARES);

// The closing block with GRAND_MEAN and the grand variance, then the paging
// pause. The first table opens its block with two empty lines written to both
// channels in turn; everything else goes wholly to FILOUT, then wholly to OUT.
void write_statistics_closing(Program& p, StatisticsTable table, REAL GRAND_VAR);

}  // namespace varnock
