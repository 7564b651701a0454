/*
 * Builds the figure model of one run from the numbers the table writer hands out. begin_run comes
 * first, because it replaces the whole model; value and no_variation then fill the lag profiles as
 * the tables are written. add_lattices comes after them with the map images and the barriers,
 * which the next begin_run throws away with the rest. The settings are read through references, so
 * they must hold the run's values by the time begin_run is called.
 */
#include "report/figure_collector.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "base/notation.h"
#include "base/parallel.h"
#include "data/transformations.h"
#include "report/lattice_map_images.h"
#include "report/lattice_map_layout.h"
#include "neighbours/proximity_patterns.h"
#include "neighbours/weights.h"
#include "base/program_base.h"
#include "data/data_state.h"
#include "data/lattice.h"

namespace varnock {

void FigureCollector::begin_run(const RunDescription& run) {
  const ProgramBase& p = run_;
  model_ = FigureModel{};
  model_.run = run.number;
  model_.run_id = run.id;
  model_.title = p.PROBLEM.str();
  model_.source = data_.IN_FILE.name().empty() ? "standard input" : data_.IN_FILE.name();
  model_.parameters = run.parameters;
  model_.analysis = p.MAX_TEMP_LAG > 0 ? Analysis::SPACE_TIME : Analysis::SPATIAL;
  model_.max_spatial_lag = p.MAX_SPACE_LAG;
  model_.max_temporal_lag = p.MAX_TEMP_LAG > 0 ? p.MAX_TEMP_LAG : 0;
  model_.temporal_differencing = p.TEMP_DIFF;
  model_.rows = p.ROWS;
  model_.columns = p.COLUMNS;
}

void FigureCollector::value(const Place& place, long double value) {
  const Analysis analysis = analysis_of(place.table);
  if (analysis != Analysis::SPATIAL && analysis != Analysis::SPACE_TIME) return;
  // A negative spatial lag marks a place without a lag column, such as a whole row; the lag is the
  // position in the series, so it must not get through.
  if (place.table == Table::TRACE_CHECK || place.spatial_lag < 0) return;
  LagProfile& profile = model_.profile(place.time, place.temporal_lag);
  const std::string name = statistic_name(place.statistic);
  set_lag_value(profile.family_of(name)[name], place.spatial_lag, static_cast<double>(value));
}

void FigureCollector::no_variation(Table /*table*/, int time) {
  model_.no_variation.push_back(time);
  // Asking for the profile is enough to create it, so this time keeps its place with empty
  // families.
  model_.profile(time, 0);
}

void FigureCollector::add_lattices(const ParameterSet& run, const LatticeState& s,
                                   const WeightState& w) {
  std::vector<Barrier> barriers;
  if (run.BARRIER) {
    // The strength after the last column enters no neighbour sum.
    for (int k = 1; k < run.COLUMNS; ++k) {
      const long double strength = w.BAR_STRENGTH[k];
      if (strength != 1.0L) barriers.push_back({k, static_cast<double>(strength)});
    }
  }
  add_lattices(s.SERIES, run.TIME, std::move(barriers));
}

void FigureCollector::add_lattices(const LatticeSeries& series, int times,
                                   std::vector<Barrier> barriers, int threads) {
  model_.rows = series.rows();
  model_.columns = series.columns();
  // The maps of the times the page can show (the first ones), no others.
  const PixelGrid grid = map_pixel_bound(series.rows(), series.columns(), times);
  // The full number of times is kept before the next line cuts it to those the page can show.
  model_.lattice_times = times;
  times = std::min(times, grid.shown);
  model_.lattices.assign(static_cast<std::size_t>(std::max(0, times)), LatticeImage{});
  // Each thread takes the next time not yet taken and fills that time's image.
  std::atomic<int> next{1};
  // No lock is needed: next++ gives each time to one thread, and the vector already has its final
  // size, so each thread writes only its own elements.
  const auto work = [&] {
    for (int t = next++; t <= times; t = next++)
      model_.lattices[static_cast<std::size_t>(t - 1)] =
          series_map_image(series, t, grid.rows, grid.columns);
  };
  on_threads(std::max(1, std::min(threads, times)), [&](int) { work(); });
  model_.barriers = std::move(barriers);
}

}  // namespace varnock
