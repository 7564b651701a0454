#include "report/figure_collector.h"

#include <string>

#include "base/notation.h"
#include "data/transformations.h"
#include "neighbours/proximity_patterns.h"
#include "neighbours/weights.h"
#include "spacetime/analysis_program.h"

namespace varnock {
namespace {

// A number as a reader writes it: up to 4 decimals, no trailing zeros.
std::string short_number(long double x) {
  std::string text = fixed(x, 0, 4);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0')
      text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace

std::vector<std::string> caption_parameters(const AnalysisProgram& p) {
  std::vector<std::string> pieces;
  pieces.push_back(std::to_string(p.ROWS) + " \u00d7 " + std::to_string(p.COLUMNS) + " lattice, " +
                   std::to_string(p.MAX_TIME) + (p.MAX_TIME == 1 ? " time" : " times"));
  pieces.push_back(std::string(pattern_of(p.MASK).summary_name) + " pattern");
  pieces.push_back(std::string(weighting_scheme_name(p.WT_CHOICE)) + " weights");
  pieces.push_back("spatial lag order " + std::to_string(p.MAX_SPACE_LAG));
  pieces.push_back("temporal lag order " + std::to_string(p.MAX_TEMP_LAG));
  const auto TRANSFORM = static_cast<TRANSFORM_TYPE>(p.TRANSFORM_CODE);
  if (p.TRANSFORM_CODE < 0 || p.TRANSFORM_CODE > 6 || TRANSFORM == TRANSFORM_TYPE::NONE) {
    pieces.push_back("no transformation");
  } else {
    std::string piece = std::string(transform_name(TRANSFORM)) + " transformation";
    if (uses_asymptote(TRANSFORM)) piece += " (asymptote " + short_number(p.ASYMPTOTE) + ")";
    pieces.push_back(piece);
  }
  if (p.TEMP_DIFF) pieces.push_back("temporal differencing");
  if (p.SPACE_DIFF) pieces.push_back("spatial differencing");
  if (p.BARRIER) pieces.push_back("barriers");
  return pieces;
}

void FigureCollector::begin_run() {
  const AnalysisProgram& p = p_;
  model_ = FigureModel{};
  model_.run = ++runs_;
  model_.title = p.PROBLEM.str();
  model_.source = p.IN_FILE.name().empty() ? "standard input" : p.IN_FILE.name();
  model_.parameters = caption_parameters(p);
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
  if (place.table == Table::TRACE_CHECK || place.spatial_lag < 0) return;
  LagProfile& profile = model_.profile(place.time, place.temporal_lag);
  const std::string name = statistic_name(place.statistic);
  set_lag_value(profile.family_of(name)[name], place.spatial_lag, static_cast<double>(value));
}

void FigureCollector::no_variation(Table /*table*/, int time) {
  model_.no_variation.push_back(time);
  model_.profile(time, 0);
}

void FigureCollector::add_lattices(AnalysisProgram& p) {
  model_.lattices.clear();
  SPACE lattice{};
  for (int t = 1; t <= p.TIME; ++t) {
    p.TEMP_FILE1.seek(t - 1);
    p.TEMP_FILE1.read(lattice);
    LatticeImage image;
    image.time = t;
    for (int r = 1; r <= p.ROWS; ++r) {
      for (int c = 1; c <= p.COLUMNS; ++c)
        image.values.push_back(static_cast<double>(static_cast<long double>(lattice(r, c))));
    }
    model_.lattices.push_back(std::move(image));
  }
  model_.barriers.clear();
  if (p.BARRIER) {
    // The strength after the last column enters no neighbour sum.
    for (int k = 1; k < p.COLUMNS; ++k) {
      const long double strength = p.BAR_STRENGTH[k];
      if (strength != 1.0L) model_.barriers.push_back({k, static_cast<double>(strength)});
    }
  }
}

}  // namespace varnock
