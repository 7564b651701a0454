// The aspatial statistics of every sample time and of the whole series, and the
// two tables that report them: without differencing (after the reading pass)
// and with differencing (after the differencing pass).
//
// While a time is processed MEAN[t] and VARIANCE[t] hold the running sum and
// the running sum of squares of its values, GRAND_MEAN and READ_DATA's
// GRAND_VAR those of the whole series; the finishing steps turn them into the
// mean and the variance (divisor n, not n - 1).
#pragma once

#include "base/profile.h"
#include "base/table_writer.h"

namespace varnock {

struct LatticeState;

// Each procedure reads and writes MEAN, VARIANCE and GRAND_MEAN of `s`, the
// series' statistics, and nothing else of it.

// MEAN[t] := 0, VARIANCE[t] := 0.
void start_time_sums(LatticeState& s, int t);

// Adds DAT to MEAN[t], DAT^2 to VARIANCE[t], DAT to GRAND_MEAN and DAT^2 to
// GRAND_VAR, in this order, each sum rounded to REAL.
void add_to_sums(LatticeState& s, int t, REAL DAT, REAL& GRAND_VAR);

// From the sums of time t over CELLS values: MEAN[t] := S1 / n, SUM_SQUARES :=
// S2, VARIANCE[t] := S2 / n - MEAN[t]^2.
void finish_time_statistics(LatticeState& s, int CELLS, int t, REAL& SUM_SQUARES);

// VARIANCE[t] / MEAN[t], or 0 when MEAN[t] is 0.
REAL ratio_of(const LatticeState& s, int t);

// GRAND_MEAN := GRAND_MEAN / N and, returned, the grand variance
// GRAND_VAR / N - GRAND_MEAN^2, where N = times x CELLS.
void finish_grand_mean(LatticeState& s, int CELLS, int times);
REAL grand_variance(const LatticeState& s, int CELLS, REAL GRAND_VAR, int times);

// The tables go out through the table writer: ASPATIAL after the reading
// pass, ASPATIAL_DIFFERENCED after the differencing pass.

// The start of a table (its heading).
void write_statistics_heading(TableWriter& TABLES, Table table);

// The row of time t, labelled `label`: MEAN[t], VARIANCE[t], RATIO,
// SUM_SQUARES and the count of present cells, CELLS.
void write_statistics_line(TableWriter& TABLES, const LatticeState& s, int CELLS, Table table,
                           int label, int t, REAL RATIO, REAL SUM_SQUARES);

// GRAND_MEAN and the grand variance, and the end of the table (its closing
// block and the pause).
void write_statistics_closing(TableWriter& TABLES, const LatticeState& s, Table table,
                              REAL GRAND_VAR);

}  // namespace varnock
