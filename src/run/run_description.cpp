#include "run/run_description.h"

#include <ctime>
#include <unistd.h>

#include "base/notation.h"
#include "base/profile.h"
#include "engine/lattice_design.h"
#include "inference/null_model.h"
#include "neighbours/lag_distance.h"
#include "neighbours/proximity_patterns.h"
#include "run/parameter_words.h"
#include "run/program.h"

namespace varnock {
namespace {

std::string number_text(long double x) {
  return shortest_text(static_cast<double>(x));
}

std::string switch_text(bool on) {
  return on ? "true" : "false";
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

}  // namespace

std::string default_start_id() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return std::string(stamp) + "-" + std::to_string(::getpid());
}

std::string start_id_refusal(const std::string& id) {
  if (id.empty() || id.size() > 64) return "\"" + id + "\" must have 1 to 64 characters";
  for (char c : id) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '+' ||
                         c == ':';
    if (!allowed) {
      return "\"" + id + "\" may hold letters, digits and . _ - + : only";
    }
  }
  return "";
}

namespace {

// The weights and the barrier strengths as --weights and --barriers take them.
struct ListTexts {
  std::string weights, barriers;
};

RunDescription described(const Program& p, const std::string& start_id, int number,
                         const ListTexts& lists, const char* arithmetic) {
  RunDescription run;
  run.id = start_id + "-" + std::to_string(number);
  run.number = number;
  auto add = [&](const char* name, std::string value) {
    run.parameters.push_back({name, std::move(value)});
  };
  add("data", p.IN_FILE.name().empty() ? "standard input" : p.IN_FILE.name());
  add("title", trimmed(p.PROBLEM.str()));
  add("rows", std::to_string(p.ROWS));
  add("columns", std::to_string(p.COLUMNS));
  add("times", std::to_string(p.MAX_TIME));
  add("pattern", word_of(PATTERN_WORDS, p.CHPROX));
  add("spatial_lag", std::to_string(p.MAX_SPACE_LAG));
  add("temporal_lag", std::to_string(p.MAX_TEMP_LAG));
  add("weights", lists.weights);
  add("transform", word_of(TRANSFORM_WORDS, p.TRANSFORM_CODE));
  add("asymptote", number_text(p.ASYMPTOTE));
  add("barriers", lists.barriers);
  add("temporal_diff", switch_text(p.TEMP_DIFF));
  add("spatial_diff", switch_text(p.SPACE_DIFF));
  // The permutation tests: what the null shuffles, how many, from which seed;
  // "none" and empty without tests.
  const bool tested = p.PERMUTATIONS > 0;
  add("null_model", tested ? null_name(p.NULL_MODEL.value_or(default_null(p.MAX_TEMP_LAG > 0))) : "none");
  add("permutations", std::to_string(p.PERMUTATIONS));
  add("seed", tested ? std::to_string(p.SEED) : "");
  // The coefficients are centred on the grand mean in the space-time analysis
  // and on each time's own mean in the purely spatial one.
  add("centring", p.MAX_TEMP_LAG > 0 && !p.TIME_CENTRING ? "grand" : "time");
  // Whether the lag weights multiply each neighbour's deviation from the
  // centre rather than its value.
  add("weight_deviations", switch_text(p.WEIGHTED_DEVIATIONS));
  // Raster data with a georeferencing: the size of a cell in its units.
  if (p.CELL_GEOMETRY.georeferenced) {
    add("cell_width", number_text(p.CELL_GEOMETRY.cell_width));
    add("cell_height", number_text(p.CELL_GEOMETRY.cell_height));
    add("cell_units", p.CELL_GEOMETRY.units);
  }
  add("arithmetic", arithmetic);
  run.dates = p.TIME_DATES;
  if (p.CELL_GEOMETRY.georeferenced) {
    if (const ProximityPattern* pattern = pattern_by_code(p.CHPROX)) {
      for (int lag = 0; lag <= p.MAX_SPACE_LAG; ++lag)
        run.lag_distances.push_back(lag_distance(*pattern, lag, p.CELL_GEOMETRY.cell_width,
                                                 p.CELL_GEOMETRY.cell_height));
    }
  }
  add("version", std::string(edition::PROGRAM_NAME) + " " + VARNOCK_VERSION);
  return run;
}

}  // namespace

RunDescription describe_run(const Program& p, const std::string& start_id, int number) {
  ListTexts lists;
  // Typed weights as --weights takes them, lag 0 first.
  lists.weights = word_of(WEIGHT_WORDS, p.WT_CHOICE);
  if (lists.weights.empty()) {
    for (int lag = 0; lag <= p.MAX_SPACE_LAG; ++lag)
      lists.weights += (lag > 0 ? "," : "") + number_text(p.WEIGHT[lag]);
  }
  lists.barriers = "none";
  if (p.BARRIER) {
    lists.barriers.clear();
    for (int k = 1; k <= p.COLUMNS; ++k)
      lists.barriers += (k > 1 ? "," : "") + number_text(p.BAR_STRENGTH[k]);
  }
  return described(p, start_id, number, lists, "classic");
}

RunDescription describe_binary64_run(const Program& p, const std::string& start_id, int number,
                                     const LatticeDesign& design) {
  ListTexts lists;
  lists.weights = word_of(WEIGHT_WORDS, p.WT_CHOICE);
  if (lists.weights.empty()) {
    for (int lag = 0; lag <= design.max_lag; ++lag)
      lists.weights += (lag > 0 ? "," : "") + number_text(design.weight[lag]);
  }
  lists.barriers = "none";
  if (design.barrier) {
    lists.barriers.clear();
    for (int k = 1; k <= design.columns; ++k)
      lists.barriers += (k > 1 ? "," : "") + number_text(design.bar_strength[k]);
  }
  return described(p, start_id, number, lists, "binary64");
}

}  // namespace varnock
