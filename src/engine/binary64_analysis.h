// The binary64 analysis of a lattice series of any size: the statistics of the
// classic analysis (the aspatial statistics before and after differencing, the
// space-time coefficients with their z-statistics, the trace check and the
// partials with theirs, or the purely spatial ones of every time), written
// through the table writer in the order the classic analysis writes them, so
// the text report, the tidy CSV and the figures take them as they are.
//
// Definitions over present cells: a missing cell is neither a centre nor a
// neighbour; a neighbour mean is over the present neighbours; a centre without
// present neighbours at a lag adds nothing there; means, variances and sums of
// squares are over the present cells, and the z-statistics take the present
// counts (per time in the purely spatial analysis, summed over the reference
// times in the space-time analysis) where the classic analysis takes CELLS.
#pragma once

#include <functional>

#include "base/table_writer.h"
#include "data/lattice_series.h"
#include "data/transformations.h"
#include "engine/gram_pass.h"
#include "engine/lattice_design.h"
#include "engine/series_passes.h"

namespace varnock {

struct Binary64Run {
  LatticeDesign design;
  int max_temp_lag = 0;  // K: >= 1 space-time, 0 purely spatial; K < times after differencing
  TRANSFORM_TYPE transform = TRANSFORM_TYPE::NONE;
  double asymptote = 0.0;
  bool temporal_diff = false;
  bool spatial_diff = false;
  // The space-time lag variables of each time centred on the time's own mean
  // instead of the grand mean.
  bool time_centring = false;
  int threads = 1;  // any number gives the same bits
  // The sums of products of the lag fields; null: formed here on `threads`.
  const GramPass* gram_pass = nullptr;
  // When set, called once after the tables with the analysed series (after
  // the transformation and differencing), while it still exists: the figures
  // take the lattice maps from it.
  std::function<void(const LatticeSeries& analysed, int times)> analysed_series;
};

// Writes every table of the run to `tables`; the table writer's run events
// (begin_run, end_run) are the caller's. A time without variation in the
// purely spatial analysis is written as no_variation; a space-time lag
// variable without variation, or a partial that cannot be formed, as NaN.
void binary64_analysis(const LatticeSeries& input, const Binary64Run& run, TableWriter& tables);

// The same analysis over `passes` (a distributed run's bands, say): the
// transformation, differencing and sums are theirs; run.gram_pass is not read.
void binary64_analysis(SeriesPasses& passes, const Binary64Run& run, TableWriter& tables);

// The times the analysis uses (one less with temporal differencing).
inline int analysed_times(const LatticeSeries& input, const Binary64Run& run) {
  return run.temporal_diff ? input.times() - 1 : input.times();
}

}  // namespace varnock
