#include "report/csv_table.h"


#include "base/notation.h"
#include "base/runtime_error.h"

namespace varnock {
namespace {

std::string quoted(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

bool has_temporal_lag(const Place& place) {
  return analysis_of(place.table) == Analysis::SPACE_TIME &&
         place.statistic != Statistic::PARTIAL_CONDITION &&
         place.statistic != Statistic::TRACE_ACTUAL && place.statistic != Statistic::TRACE_EXPECTED;
}

// The rows a run's parameter rows make redundant (the number of permutations
// and the seed, which head every permutation table) and the z-statistics of
// spatial lag 0 of the purely spatial analysis: the coefficient and partial
// there are 1 by definition, so their z (5 and the square root of 3 * cells /
// 5 ...) tests nothing and would pass every |z| > 1.96 filter.
bool left_out(const Place& place) {
  if (place.statistic == Statistic::PERMUTATIONS || place.statistic == Statistic::SEED) return true;
  return analysis_of(place.table) == Analysis::SPATIAL && place.spatial_lag == 0 &&
         (place.statistic == Statistic::Z || place.statistic == Statistic::PARTIAL_Z);
}

}  // namespace

std::string csv_parameter_row(const std::string& run, const RunParameter& parameter, bool dated) {
  return quoted(run) + (dated ? ",run,,,,," : ",run,,,,") + quoted(parameter.name) + "," +
         quoted(parameter.value) + "\n";
}

std::string csv_lag_distance_row(const std::string& run, int lag, double distance, bool dated) {
  return quoted(run) + (dated ? ",lags,,,," : ",lags,,,") + std::to_string(lag) +
         ",lag_distance," + shortest_text(distance) + "\n";
}

std::string csv_row(const std::string& run, const Place& place, long double value,
                    const std::string* date) {
  std::string row = quoted(run);
  row += ',';
  row += quoted(analysis_name(analysis_of(place.table)));
  row += ',';
  if (place.time > 0) row += std::to_string(place.time);
  if (date != nullptr) {
    row += ',';
    row += quoted(*date);
  }
  row += ',';
  if (has_temporal_lag(place)) row += std::to_string(place.temporal_lag);
  row += ',';
  if (place.spatial_lag >= 0) row += std::to_string(place.spatial_lag);
  row += ',';
  row += quoted(statistic_name(place.statistic));
  row += ',';
  // The value holds a REAL, which a binary64 holds exactly in both editions.
  row += shortest_text(static_cast<double>(value));
  row += '\n';
  return row;
}

std::string CsvTable::row(const Place& place, long double value) const {
  if (!dated_) return csv_row(run_, place, value);
  static const std::string none;
  // The aspatial rows after temporal differencing are labelled by the later
  // time of each difference; the purely spatial analysis numbers the
  // differences from 1, so that its time t is the difference of times t + 1
  // and t: it takes the date of t + 1 as well.
  const std::size_t offset =
      analysis_of(place.table) == Analysis::SPATIAL && temporal_differences_ ? 1 : 0;
  const std::size_t index = static_cast<std::size_t>(place.time) - 1 + offset;
  const bool has_date = place.time > 0 && index < dates_.size();
  return csv_row(run_, place, value, has_date ? &dates_[index] : &none);
}

CsvTable::CsvTable(OutputTarget target)
    : output_(std::move(target)), complete_(std::string(CSV_HEADER) + "\n") {}

bool CsvTable::is_stream() const {
  const OutputTarget::Kind kind = output_.target().kind;
  return kind == OutputTarget::Kind::IN_PLACE || kind == OutputTarget::Kind::STANDARD_OUTPUT;
}

void CsvTable::write(const std::string& text) {
  int error = 0;
  if (!output_.write(text, error)) {
    output_.abandon();
    run_time_error(error, "in writing to the file \"" + output_.name() + "\"");
  }
}

void CsvTable::begin_run(const RunDescription& run) {
  run_ = run.id;
  dates_ = run.dates;
  const std::string* temporal_diff = run.find("temporal_diff");
  temporal_differences_ = temporal_diff != nullptr && *temporal_diff == "true";
  current_.clear();
  if (!header_fixed_) {
    header_fixed_ = true;
    dated_ = !run.dates.empty();
    if (dated_) complete_ = std::string(CSV_HEADER_WITH_DATES) + "\n";
  }
  // A stream cannot be written again: it gets the header once, then the rows.
  if (!is_stream() || !output_.in_progress()) {
    int error = 0;
    if (!output_.begin(error)) {
      run_time_error(error, "in opening the file \"" + output_.name() + "\"");
    }
    write(complete_);
  }
  for (const RunParameter& parameter : run.parameters) {
    const std::string row = csv_parameter_row(run_, parameter, dated_);
    current_ += row;
    write(row);
  }
  for (std::size_t lag = 0; lag < run.lag_distances.size(); ++lag) {
    const std::string row =
        csv_lag_distance_row(run_, static_cast<int>(lag), run.lag_distances[lag], dated_);
    current_ += row;
    write(row);
  }
}

void CsvTable::value(const Place& place, long double value) {
  if (!output_.in_progress() || left_out(place)) return;
  const std::string row = this->row(place, value);
  current_ += row;
  write(row);
}

void CsvTable::ill_conditioned(const Place& place, long double condition) {
  if (!output_.in_progress()) return;
  const std::string row = this->row(place, condition);
  current_ += row;
  write(row);
}

void CsvTable::end_run() {
  if (!output_.in_progress()) return;
  complete_ += current_;
  current_.clear();
  if (is_stream()) return;
  int error = 0;
  if (!output_.commit(error)) {
    run_time_error(error, "in writing to the file \"" + output_.name() + "\"");
  }
}

}  // namespace varnock
