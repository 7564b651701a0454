/*
 * Finds and fills the values that the figures show. Profiles stay sorted by time and then temporal
 * lag, and each series is indexed by spatial lag, with NaN where nothing was set. The read
 * functions give NaN or nullptr for what is absent and do not add it.
 */
#include "report/figure_model.h"

#include <algorithm>
#include <limits>

namespace varnock {

LagProfile& FigureModel::profile(int time, int temporal_lag) {
  auto before = [&](const LagProfile& q) {
    return q.time < time || (q.time == time && q.temporal_lag < temporal_lag);
  };
  // Ordered by (time, temporal_lag): a binary search, since a run of many
  // times has many profiles.
  auto at = std::partition_point(profiles.begin(), profiles.end(), before);
  if (at != profiles.end() && at->time == time && at->temporal_lag == temporal_lag) return *at;
  LagProfile added;
  added.time = time;
  added.temporal_lag = temporal_lag;
  // The search has stopped at the place where the new profile belongs, so inserting there keeps
  // the order it relies on. An insertion can move the other profiles, so references returned by
  // earlier calls may no longer be valid.
  return *profiles.insert(at, added);
}

SeriesByName& LagProfile::family_of(const std::string& statistic) {
  // Searching back from position 0 tests the beginning only: "partial_z" goes to the partials,
  // "perm_q025" to the coefficients.
  return statistic.rfind("partial", 0) == 0 ? partials : coefficients;
}

bool FigureModel::varies(int time) const {
  return std::find(no_variation.begin(), no_variation.end(), time) == no_variation.end();
}

void set_lag_value(LagSeries& series, int lag, double value) {
  // A negative lag is ignored; cast to an unsigned index it would ask for an enormous series.
  if (lag < 0) return;
  const auto index = static_cast<std::size_t>(lag);
  // Setting lag 3 in an empty series makes four entries, with NaN at 0, 1 and 2.
  if (series.size() <= index) series.resize(index + 1, std::numeric_limits<double>::quiet_NaN());
  series[index] = value;
}

double lag_value(const LagSeries& series, int lag) {
  if (lag < 0 || static_cast<std::size_t>(lag) >= series.size()) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return series[static_cast<std::size_t>(lag)];
}

const LagSeries* find_series(const SeriesByName& family, const std::string& name) {
  auto it = family.find(name);
  return it == family.end() ? nullptr : &it->second;
}

}  // namespace varnock
