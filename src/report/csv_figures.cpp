#include "report/csv_figures.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "base/parameters.h"
#include "base/whole_file.h"

namespace varnock {
namespace {

// The columns the figures need.
enum Column { RUN, ANALYSIS, TIME, TEMPORAL_LAG, SPATIAL_LAG, STATISTIC, VALUE, COLUMN_COUNT };
constexpr const char* COLUMN_NAMES[COLUMN_COUNT] = {
    "run", "analysis", "time", "temporal_lag", "spatial_lag", "statistic", "value"};

std::string at_line(long line) {
  return "line " + std::to_string(line) + ": ";
}

// A field of more than this is no field the program writes.
constexpr std::size_t FIELD_LIMIT = INPUT_LINE_LIMIT;
constexpr std::size_t FIELDS_LIMIT = 1024;  // fields of one record

// The largest indices a CSV of the program holds: a run of any size has at
// most 32767 times, rows and columns, so no larger time or lag order. A
// larger index is no run the program made.
constexpr long TIME_LIMIT = std::numeric_limits<std::int16_t>::max();
constexpr long SPATIAL_LAG_LIMIT = std::numeric_limits<std::int16_t>::max();
constexpr long TEMPORAL_LAG_LIMIT = std::numeric_limits<std::int16_t>::max() - 1;
// A run writes a value at nearly every lag of each statistic it writes, so
// its series hold about as many lags as the CSV has values. Series of far
// more lags than that (one value at lag 30000, say) are no run's, and would
// take memory out of all proportion to the file.
constexpr std::size_t LAG_SLOTS_PER_VALUE = 2;
constexpr std::size_t LAG_SLOTS_FREE = 1 << 16;

std::string quoted_start(const std::string& field) {
  return "\"" + (field.size() > 40 ? field.substr(0, 40) + "..." : field) + "\"";
}

long parse_integer(const std::string& field, long line, const char* column, long low,
                   long high) {
  if (field.empty()) return 0;
  long n = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), n);
  if (error == std::errc::result_out_of_range || (error == std::errc() &&
                                                  end == field.data() + field.size() &&
                                                  (n < low || n > high))) {
    throw CsvError(at_line(line) + "the " + column + " " + quoted_start(field) +
                   " is out of range; a run of the program has " + column + "s " +
                   std::to_string(low) + " to " + std::to_string(high));
  }
  if (error != std::errc() || end != field.data() + field.size()) {
    throw CsvError(at_line(line) + "the " + column + " " + quoted_start(field) +
                   " is not a whole number");
  }
  return n;
}

double parse_real(const std::string& field, long line) {
  double x = 0;
  const char* first = field.data();
  if (!field.empty() && field[0] == '+') ++first;
  auto [end, error] = std::from_chars(first, field.data() + field.size(), x);
  if (field.empty() || error != std::errc() || end != field.data() + field.size()) {
    throw CsvError(at_line(line) + "the value " + quoted_start(field) + " is not a number");
  }
  return x;
}

// What a run's rows say beyond the coefficient tables.
struct RunFacts {
  std::set<int> aspatial_times, differenced_times;
  std::set<int> spatial_times;
};

void finish_model(FigureModel& model, const RunFacts& facts) {
  const std::set<int>& analysed =
      facts.differenced_times.empty() ? facts.aspatial_times : facts.differenced_times;
  // With temporal differencing the differenced statistics are labelled by the
  // later time of each pair, so their labels begin at 2.
  model.temporal_differencing =
      !facts.differenced_times.empty() && *facts.differenced_times.begin() == 2;
  if (model.analysis == Analysis::SPATIAL) {
    int times = static_cast<int>(analysed.size());
    if (!facts.spatial_times.empty()) times = std::max(times, *facts.spatial_times.rbegin());
    for (int t = 1; t <= times; ++t) {
      if (facts.spatial_times.count(t) == 0) {
        model.no_variation.push_back(t);
        model.profile(t, 0);
      }
    }
  }
  for (const LagProfile& profile : model.profiles) {
    for (const SeriesByName* family : {&profile.coefficients, &profile.partials}) {
      for (const auto& [name, series] : *family)
        model.max_spatial_lag =
            std::max(model.max_spatial_lag, static_cast<int>(series.size()) - 1);
    }
    model.max_temporal_lag = std::max(model.max_temporal_lag, profile.temporal_lag);
  }
  model.lattice_note = "the lattice maps need the data, which the CSV does not hold";
}

}  // namespace

bool read_csv_record(std::istream& in, std::vector<std::string>& fields) {
  fields.clear();
  int ch = in.get();
  if (ch == EOF) return false;
  std::string field;
  bool quoted = false;      // inside a quoted field
  bool was_quoted = false;  // the current field began with a quote
  for (;; ch = in.get()) {
    if (field.size() > FIELD_LIMIT) {
      throw CsvError("a field of more than " + std::to_string(FIELD_LIMIT) + " characters");
    }
    if (quoted) {
      if (ch == EOF) throw CsvError("a quoted field is not closed at the end of the file");
      if (ch == '"') {
        if (in.peek() == '"') {
          in.get();
          field += '"';
        } else {
          quoted = false;
        }
      } else {
        field += static_cast<char>(ch);
      }
      continue;
    }
    if (ch == EOF || ch == '\n' || ch == ',') {
      if (!was_quoted && !field.empty() && field.back() == '\r' && ch == '\n') field.pop_back();
      fields.push_back(field);
      if (ch != ',') return true;
      if (fields.size() >= FIELDS_LIMIT) {
        throw CsvError("a record of more than " + std::to_string(FIELDS_LIMIT) + " fields");
      }
      field.clear();
      was_quoted = false;
    } else if (ch == '\r' && was_quoted) {
      // The CR of a CR LF after a closing quote.
    } else if (ch == '"') {
      if (!field.empty() || was_quoted) throw CsvError("a quote inside an unquoted field");
      quoted = was_quoted = true;
    } else {
      if (was_quoted) throw CsvError("text after the closing quote of a field");
      field += static_cast<char>(ch);
    }
  }
}

std::vector<FigureModel> read_csv_figures(std::istream& in, const std::string& source) {
  std::vector<std::string> fields;
  long line = 1;
  // A byte-order mark (as spreadsheets write UTF-8) before the header.
  if (in.peek() == 0xEF) {
    char mark[3] = {};
    in.read(mark, 3);
    if (!in || std::string_view(mark, 3) != "\xEF\xBB\xBF") {
      in.clear();
      in.seekg(0);
    }
  }
  if (!read_csv_record(in, fields)) throw CsvError("the CSV is empty");
  int index[COLUMN_COUNT];
  for (int c = 0; c < COLUMN_COUNT; ++c) {
    auto it = std::find(fields.begin(), fields.end(), COLUMN_NAMES[c]);
    if (it == fields.end()) {
      throw CsvError(at_line(line) + "the header has no column \"" + COLUMN_NAMES[c] + "\"");
    }
    index[c] = static_cast<int>(it - fields.begin());
  }

  std::vector<FigureModel> models;
  // By run id: runs are told apart by their ids, so that CSV files of
  // several program starts can be read one after the other.
  std::map<std::string, std::size_t> model_of_run;
  std::map<std::string, RunFacts> facts_of_run;
  std::map<std::string, std::vector<RunParameter>> parameters_of_run;
  std::size_t values = 0, lag_slots = 0;
  while (true) {
    ++line;
    try {
      if (!read_csv_record(in, fields)) break;
    } catch (const CsvError& e) {
      throw CsvError(at_line(line) + e.what());
    }
    if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
    for (int c = 0; c < COLUMN_COUNT; ++c) {
      if (static_cast<std::size_t>(index[c]) >= fields.size()) {
        throw CsvError(at_line(line) + "the row has no field for \"" + COLUMN_NAMES[c] + "\"");
      }
    }
    auto field = [&](Column c) -> const std::string& { return fields[index[c]]; };
    const std::string& run = field(RUN);
    const std::string& analysis = field(ANALYSIS);
    if (analysis == "run") {
      parameters_of_run[run].push_back({field(STATISTIC), field(VALUE)});
      continue;
    }
    if (analysis == "lags") continue;  // the distances of the lags: no figure of their own
    const int time = static_cast<int>(parse_integer(field(TIME), line, "time", 1, TIME_LIMIT));
    RunFacts& facts = facts_of_run[run];
    if (analysis == "aspatial" || analysis == "aspatial_differenced") {
      if (!field(TIME).empty()) {
        (analysis == "aspatial" ? facts.aspatial_times : facts.differenced_times).insert(time);
      }
      continue;
    }
    if (analysis != "spatial" && analysis != "space_time") {
      throw CsvError(at_line(line) + "unknown analysis \"" + analysis + "\"");
    }
    const std::string& statistic = field(STATISTIC);
    if (field(SPATIAL_LAG).empty()) continue;  // a value that stands in no lag column
    const int temporal_lag = static_cast<int>(
        parse_integer(field(TEMPORAL_LAG), line, "temporal_lag", 0, TEMPORAL_LAG_LIMIT));
    const int spatial_lag = static_cast<int>(
        parse_integer(field(SPATIAL_LAG), line, "spatial_lag", 0, SPATIAL_LAG_LIMIT));
    const double value = parse_real(field(VALUE), line);

    auto found = model_of_run.find(run);
    if (found == model_of_run.end()) {
      FigureModel model;
      model.run = static_cast<int>(models.size()) + 1;
      model.run_id = run;
      model.source = source;
      model.analysis = analysis == "spatial" ? Analysis::SPATIAL : Analysis::SPACE_TIME;
      models.push_back(std::move(model));
      found = model_of_run.emplace(run, models.size() - 1).first;
    }
    FigureModel& model = models[found->second];
    const bool spatial = analysis == "spatial";
    if (spatial) facts.spatial_times.insert(time);
    LagProfile& profile = model.profile(spatial ? time : 0, spatial ? 0 : temporal_lag);
    LagSeries& series = profile.family_of(statistic)[statistic];
    const std::size_t before = series.size();
    set_lag_value(series, spatial_lag, value);
    lag_slots += series.size() - before;
    ++values;
    if (lag_slots > LAG_SLOTS_PER_VALUE * values + LAG_SLOTS_FREE) {
      throw CsvError(at_line(line) + "the spatial_lag " + quoted_start(field(SPATIAL_LAG)) +
                     " leaves the lags below it without values; no run writes such a CSV");
    }
  }
  for (FigureModel& model : models) {
    finish_model(model, facts_of_run[model.run_id]);
    model.parameters = parameters_of_run[model.run_id];
    for (const RunParameter& parameter : model.parameters)
      if (parameter.name == "title") model.title = parameter.value;
  }
  return models;
}

std::vector<FigureModel> read_csv_figures_file(const std::string& path) {
  std::string text;
  int error = 0;
  switch (read_bounded_file(path, INPUT_BYTES_LIMIT, text, error)) {
    case BoundedRead::READ:
      break;
    case BoundedRead::FAILED:
      throw CsvError(std::string("cannot be read (") + std::strerror(error) + ")");
    case BoundedRead::TOO_LONG:
      throw CsvError(too_long_text(INPUT_BYTES_LIMIT));
  }
  std::istringstream in(std::move(text));
  return read_csv_figures(in, std::filesystem::path(path).filename().string());
}

}  // namespace varnock
