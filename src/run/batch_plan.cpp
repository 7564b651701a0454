#include "run/batch_plan.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <sys/stat.h>

#include "base/comma_list.h"
#include "base/file_system.h"
#include "base/parallel.h"
#include "base/whole_file.h"
#include "base/notation.h"
#include "base/number_syntax.h"
#include "base/profile.h"
#include "data/data_matrix_values.h"
#include "engine/lattice_design.h"
#include "engine/series_passes.h"
#include "base/memory.h"
#include "engine/memory_estimate.h"
#include "inference/binary64_permutations.h"
#include "inference/permutation_engine.h"
#include "neighbours/neighbours.h"
#include "base/suggestion.h"
#include "data/data_matrix_file.h"
#include "data/data_matrix_scan.h"
#include "neighbours/proximity_patterns.h"
#include "neighbours/weights.h"
#include "inference/random_stream.h"
#include "run/parameter_words.h"
#include "run/permutation_options.h"
#include "run/batch_input.h"
#include "run/output_plan.h"
#include "run/refusal.h"

namespace varnock {
namespace {

namespace fs = std::filesystem;

constexpr int LAG_MAX = 32767;
// Rows, columns and times of a run: the classic analysis takes up to 20 of
// each, the binary64 analysis as many as memory holds, up to this.
constexpr int SIZE_MAX_GIVEN = 32767;

// Beyond the classic limits: more than 20 rows, columns or times, or a spatial
// lag order that the classic reconciliation would cut at the edition's limit
// although the lattice has lags beyond it (the cut to half the lattice's
// larger side and the Besag pattern's limits stay the classic analysis's).
bool needs_binary64(const ParameterSet& p) {
  if (p.ROWS > RMAX || p.COLUMNS > CMAX || p.MAX_TIME > TMAX) return true;
  const ProximityPattern* pattern = pattern_by_code(p.CHPROX);
  if (pattern == nullptr || pattern->mask == BESAG) return false;
  const int size = p.ROWS > p.COLUMNS ? p.ROWS : p.COLUMNS;
  return std::min<int>(p.MAX_SPACE_LAG, size / 2) > edition::SPACE_LAG_LIMIT;
}


int available_threads(const BatchPlan& plan) {
  return plan.threads > 0 ? plan.threads : available_cores();
}

std::string gigabytes(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
  return text;
}

[[noreturn]] void refuse(const std::string& where, const std::string& problem) {
  throw BatchInputError{where + ": " + problem};
}

std::string in_quotes(const std::string& text) {
  return "\"" + text + "\"";
}

// The defaults of the parameters that have one, as text.
GivenParameters default_texts(const ParameterSet& d) {
  GivenParameters t;
  t[Param::TITLE].text = d.PROBLEM.str();
  t[Param::PATTERN].text = word_of(PATTERN_WORDS, d.CHPROX);
  t[Param::SPATIAL_LAG].text = std::to_string(d.MAX_SPACE_LAG);
  t[Param::TEMPORAL_LAG].text = std::to_string(d.MAX_TEMP_LAG);
  t[Param::ASYMPTOTE].text =
      shortest_text(static_cast<double>(static_cast<long double>(d.ASYMPTOTE)));
  t[Param::WEIGHTS].text = word_of(WEIGHT_WORDS, d.WT_CHOICE);
  // No transformation unless one is asked for: data that the interactive
  // default (logistic, asymptote 80) cannot take run as they are.
  t[Param::TRANSFORM].text = word_of(TRANSFORM_WORDS, 0);
  t[Param::BARRIERS].text = "none";
  t[Param::TEMPORAL_DIFF].text = d.T_FLAG != 0 ? "true" : "false";
  t[Param::SPATIAL_DIFF].text = d.S_FLAG != 0 ? "true" : "false";
  // No permutations unless given; the seed they take when none is given.
  t[Param::SEED].text = std::to_string(DEFAULT_SEED);
  return t;
}

// The place to name for a parameter in a message: where it was given, or its
// option when it was not.
std::string where_of(const GivenValue& v, Param param) {
  return v.given() ? v.where : std::string("--") + param_name(param);
}

// `low` to `high` are taken; `limit`, when below `high`, is the most a run uses
// (a larger value is lowered by the run), and the message names it.
std::int16_t whole_number(const GivenValue& v, Param param, long low, long high, long limit = 0) {
  const std::string allowed =
      "use a whole number from " + std::to_string(low) + " to " +
      (limit > 0 && limit < high ? std::to_string(limit) +
                                       " (a larger one is lowered to what the lattice and the "
                                       "times allow, with a note)"
                                 : std::to_string(high));
  long value = 0;
  if (!parse_whole(v.text, value)) {
    refuse(where_of(v, param), in_quotes(v.text) + " is not a whole number; " + allowed);
  }
  if (value < low || value > high) {
    refuse(where_of(v, param), in_quotes(v.text) + " is out of range; " + allowed);
  }
  return static_cast<std::int16_t>(value);
}

std::string real_range() {
  char text[64];
  std::snprintf(text, sizeof text, "%.6Lg", REAL::MAX);
  return text;
}

// A real as the keyboard reads it; false when the text is no number.
bool real_number(const std::string& text, long double& value, const std::string& where) {
  if (!parse_real(text, value)) return false;
  if (!std::isfinite(value) || std::fabs(value) > REAL::MAX) {
    refuse(where,
           in_quotes(text) + " is out of range; use a number of magnitude at most " + real_range());
  }
  return true;
}

// A list of reals separated by commas. `what` names the list in a refusal of a
// lone word ("a weighting; use binary, ... or").
std::vector<long double> real_list(const GivenValue& v, Param param, const std::string& lone_word) {
  const std::string where = where_of(v, param);
  const std::vector<std::string> items = comma_list(v.text);
  std::vector<long double> values;
  for (const std::string& item : items) {
    long double value = 0;
    if (!real_number(item, value, where)) {
      if (items.size() == 1) refuse(where, in_quotes(v.text) + " is not " + lone_word);
      refuse(where, in_quotes(v.text) + ": " + in_quotes(item) +
                        " is not a number; use numbers separated by commas");
    }
    values.push_back(value);
  }
  return values;
}

std::int16_t coded_word(const GivenValue& v, Param param, std::span<const CodeWord> words,
                        const char* kind) {
  const auto code = code_of(words, v.text);
  if (!code) {
    refuse(where_of(v, param), in_quotes(v.text) + " is not " + kind + "; use " + word_list(words) +
                                   did_you_mean(v.text, words_of(words)));
  }
  return *code;
}

std::uint8_t flag(const GivenValue& v, Param param) {
  if (same_ignoring_case(v.text, "true")) return 1;
  if (same_ignoring_case(v.text, "false")) return 0;
  refuse(where_of(v, param), in_quotes(v.text) + " is neither true nor false" +
                                 did_you_mean(v.text, {"true", "false"}));
}

// The most a data matrix file may hold: 64 MiB, as the classic reading takes;
// when the sizes are given, also room for 40 characters a value, for a
// lattice beyond the classic limits.
std::size_t data_file_limit(const GivenParameters& r) {
  long sizes[3] = {0, 0, 0};
  const Param dims[] = {Param::ROWS, Param::COLUMNS, Param::TIMES};
  for (int i = 0; i < 3; ++i) {
    if (!r[dims[i]].given() || !parse_whole(r[dims[i]].text, sizes[i]) || sizes[i] < 1)
      return DataMatrixFile::READ_LIMIT;
  }
  const double values = static_cast<double>(sizes[0]) * sizes[1] * sizes[2];
  return std::max<std::size_t>(DataMatrixFile::READ_LIMIT,
                               static_cast<std::size_t>(std::min(values * 40.0, 1e15)));
}

std::string in_megabytes(std::size_t bytes) {
  return bytes >= (std::size_t{1} << 30) ? std::to_string(bytes >> 30) + " GiB"
                                         : std::to_string(bytes >> 20) + " MiB";
}

// The data matrix file's bytes, or a refusal naming the system's error.
std::string data_file_text(const std::string& name, std::size_t limit, int threads) {
  // The check reads the file, and the run reads it again: a FIFO would give
  // its data once and then hold the run up for ever.
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
    refuse(in_quotes(name), "is a FIFO, whose data can be read only once, and a run reads its "
                            "data matrix file twice (to check it, then to analyse it); give a file");
  }
  std::string text;
  int error = 0;
  switch (read_bounded_file(name, limit, text, error, threads)) {
    case BoundedRead::READ:
      break;
    case BoundedRead::FAILED:
      refuse(in_quotes(name),
             std::string("the data matrix file cannot be read (") + std::strerror(error) + ")");
    case BoundedRead::TOO_LONG:
      if (limit == DataMatrixFile::READ_LIMIT) {
        refuse(in_quotes(name), "more than 64 MiB; for a larger lattice give --rows, --columns "
                                "and --times");
      }
      refuse(in_quotes(name), "more than " + in_megabytes(limit) +
                                  ", far more than 40 characters a value of the lattice given");
  }
  return text;
}

std::string place_text(const TextPlace& at) {
  return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

void check_fit(const DataMatrixValues& scan, std::string_view text, const std::string& name,
               const ParameterSet& p) {
  const LatticeFit fit = fit_lattice(scan, text, p.ROWS, p.COLUMNS, p.MAX_TIME);
  if (fit.kind == LatticeFit::EXACT) return;
  const long needed = long{p.ROWS} * p.COLUMNS * p.MAX_TIME;
  const std::string counts = "holds " + std::to_string(scan.values.size()) + " values; " +
                             std::to_string(p.ROWS) + " rows x " + std::to_string(p.COLUMNS) +
                             " columns x " + std::to_string(p.MAX_TIME) + " times need " +
                             std::to_string(needed);
  const std::string row_of =
      "lattice row " + std::to_string(fit.row) + " of time " + std::to_string(fit.time);
  // A line with fewer or more values than the others is the likely cause.
  std::string odd;
  if (const auto line = first_odd_line(value_lines(scan))) {
    odd = "; line " + std::to_string(line->line) + " holds " + std::to_string(line->values) +
          (line->values == 1 ? " value" : " values") + " where most lines hold " +
          std::to_string(line->usual);
  }
  switch (fit.kind) {
    case LatticeFit::TOO_FEW:
      refuse(in_quotes(name), counts + odd);
    case LatticeFit::SURPLUS:
      refuse(in_quotes(name), counts + "; the surplus starts on " + place_text(fit.at) + odd);
    case LatticeFit::SKIPPED:
      if (scan.values.size() != static_cast<std::size_t>(needed)) {
        // A short or long line shifts every later row: name it, not the
        // place where the shift shows.
        if (!odd.empty()) refuse(in_quotes(name), counts + odd);
        refuse(in_quotes(name), counts + "; the surplus starts on " + place_text(fit.at) +
                                    ", after the last column of " + row_of);
      }
      refuse(in_quotes(name), place_text(fit.at) + " stands after the last column of " + row_of +
                                  ", where the reading skips the rest of the line; "
                                  "give each lattice row on lines of its own");
    case LatticeFit::EXACT:
      break;
  }
}

// Rows, columns and times not given are taken from the layout the data matrix
// file shows.
void take_dimensions(GivenParameters& r, const DataMatrixValues& scan, const std::string& name,
                     std::string& taken) {
  const Param dims[] = {Param::ROWS, Param::COLUMNS, Param::TIMES};
  std::string missing;
  for (Param d : dims) {
    if (r[d].given()) continue;
    if (!missing.empty()) missing += ", ";
    missing += std::string("--") + param_name(d);
  }
  if (missing.empty()) return;
  const auto layout = shown_layout(scan);
  if (!layout) {
    refuse(missing, "not given, and " + in_quotes(name) +
                        " does not show them (one lattice row per line, a blank line between "
                        "times): " +
                        layout_doubt(value_lines(scan)) + "; give them");
  }
  const int shown[] = {layout->rows, layout->columns, layout->times};
  for (int i = 0; i < 3; ++i) {
    GivenValue& v = r[dims[i]];
    if (v.given()) continue;
    v.text = std::to_string(shown[i]);
    v.where = "--" + std::string(param_name(dims[i])) + " (taken from " + in_quotes(name) + ")";
    if (!taken.empty()) taken += ' ';
    taken += "--" + std::string(param_name(dims[i])) + " " + v.text;
  }
}

// Whether `name` is one of the scratch files: only those of a --scratch
// directory can be; a private directory is the run's own.
bool is_scratch_file(const BatchOutputs& o, const std::string& name) {
  if (o.scratch.empty()) return false;
  for (const char* scratch : {"/Temp1", "/Temp2"}) {
    if (same_file(name, o.scratch + scratch)) return true;
  }
  return false;
}

// The times whose values, analysed as they are, lose digits before any
// statistic is formed: their spread below 1e-10 of their magnitude (the
// offset takes the digits), or so small that its square underflows (the time
// is then taken as without variation).
std::vector<std::string> offset_notes(const std::vector<double>& values, std::size_t cells,
                                      int times, int threads) {
  std::vector<std::string> notes;
  const long double smallest_normal =
      REAL::ROUNDING < 0x1p-45L ? 0x1p-1022L : REAL::MIN_MAGNITUDE;
  if (values.size() < cells * static_cast<std::size_t>(times)) return notes;
  // The extremes of each time in binary64, which holds them exactly, the
  // times shared out among the threads.
  struct Extremes {
    double lowest = 0, highest = 0, largest = 0;
  };
  std::vector<Extremes> extremes(static_cast<std::size_t>(times));
  const bool large = cells * static_cast<std::size_t>(times) >= (std::size_t{1} << 20);
  const int parts = large ? std::max(1, std::min(threads, times)) : 1;
  {
    auto find = [&](int part) {
      for (int t = part; t < times; t += parts) {
        const double* v = values.data() + static_cast<std::size_t>(t) * cells;
        Extremes e;
        for (std::size_t c = 0; c < cells; ++c) {
          if (c == 0 || v[c] < e.lowest) e.lowest = v[c];
          if (c == 0 || v[c] > e.highest) e.highest = v[c];
          e.largest = std::max(e.largest, std::fabs(v[c]));
        }
        extremes[static_cast<std::size_t>(t)] = e;
      }
    };
    on_threads(parts, find);
  }
  for (int t = 0; t < times; ++t) {
    // Their spread in extended precision.
    const Extremes& e = extremes[static_cast<std::size_t>(t)];
    const long double low = e.lowest, high = e.highest, magnitude = e.largest;
    const long double spread = high - low;
    if (!(spread > 0)) continue;
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " vary by %.3LE at a magnitude of %.3LE", spread,
                  magnitude);
    const std::string time = "the values of time " + std::to_string(t + 1) + numbers;
    if (spread < 1e-10L * magnitude) {
      notes.push_back(time + ": about " + std::to_string(std::lround(std::log10(magnitude / spread))) +
                      " of their digits go to the offset; subtract a constant from the data");
    } else if (spread < std::sqrt(smallest_normal)) {
      notes.push_back(time + ": the squares of their deviations underflow, and their "
                             "coefficients cannot be trusted; scale the data");
    }
  }
  return notes;
}

void check_outputs(BatchPlan& plan) {
  const BatchOutputs& o = plan.outputs;
  std::error_code error;
  if (o.append && o.results.empty()) {
    refuse("--append", "needs --results FILE; without it the results go to standard output");
  }
  if (o.append && o.results != "-" && !fs::exists(o.results, error)) {
    refuse("--append", in_quotes(o.results) + " does not exist; leave out --append to create it");
  }
  // Only the scratch files of a --scratch directory can clash: a private
  // directory is the run's own.
  OutputPlan outputs(o.scratch);
  for (const std::string& file : plan.input.files)
    outputs.add_input("the data matrix file", file);
  outputs.add_input("the parameter file read", o.params);
  try {
    plan.results_target = outputs.plan("--results", o.results.empty() ? "-" : o.results, true);
    if (!o.csv.empty()) plan.csv_target = outputs.plan("--csv", o.csv);
    if (!o.save_params.empty()) {
      plan.save_params_target = outputs.plan("--save-params", o.save_params);
    }
    if (!o.plot.empty()) outputs.plan_figures("--plot", o.plot, 1);
  } catch (const OutputRefusal& refusal) {
    throw BatchInputError{refusal.message, refusal.status};
  }
}

}  // namespace

// Every rank reads its window of the rasters: the bands are laid out on the
// blocks of rows and with the halo of the run's binary64 analysis (its lag
// order as the run will lower it, spatial differencing's reach besides), and
// each band's values are checked against the transformation.
void read_raster_windows(BatchPlan& plan, const ParameterSet& p, long double weight,
                         const SeriesDistribution& distribution) {
  RasterWindows w;
  w.files = plan.input.files;
  w.options = plan.input.options;
  w.rows = p.ROWS;
  w.columns = p.COLUMNS;
  w.times = p.MAX_TIME;
  LatticeDesign d;
  d.rows = p.ROWS;
  d.columns = p.COLUMNS;
  d.mask = pattern_by_code(p.CHPROX)->mask;
  d.max_lag = std::min<int>(p.MAX_SPACE_LAG, largest_lag_with_a_neighbour(d.mask, d.rows, d.columns));
  d.weight.assign(static_cast<std::size_t>(std::max(d.max_lag, 1)) + 1, 1.0);
  d.bar_strength.assign(static_cast<std::size_t>(d.columns) + 1, 1.0);
  const int halo = gram_halo(d);
  w.block_rows = row_blocks(d.rows, d.columns, halo).block_rows;
  w.halo = halo + (p.S_FLAG != 0 ? differencing_halo(d) : 0);
  w.transform = static_cast<TRANSFORM_TYPE>(p.TRANSFORM_CODE);
  w.asymptote = p.ASYMPTOTE;
  const WindowsRead read = distribution.read_raster_windows(w);
  plan.missing_cells = read.missing;
  const RasterData& raster = plan.input.raster;
  auto place = [&](std::size_t i) {
    const std::size_t per_time = static_cast<std::size_t>(w.rows) * w.columns;
    const std::size_t t = i / per_time, cell = i % per_time;
    return in_quotes(raster.files[t]) + ", band " + std::to_string(raster.bands[t]) + ", row " +
           std::to_string(cell / w.columns + 1) + ", column " +
           std::to_string(cell % w.columns + 1);
  };
  if (read.fault) {
    std::optional<double> larger;
    if (read.fault->larger_asymptote_serves) larger = read.fault->largest;
    refuse(place(read.fault->index), transformation_domain_problem(p, read.fault->value, larger));
  }
  // The bound of the sums of squares (check_analysis_range): the present
  // count times the square of the largest deviation, which the smallest or
  // the largest value gives.
  if (read.present == 0) return;
  LatticeSeries extremes(1, 2, 1);
  extremes.set_value_at(0, read.low);
  extremes.set_value_at(1, read.high);
  const SumBound two = analysis_sum_bound(extremes, analysed_values_of(p, weight));
  const long double bound = static_cast<long double>(read.present) * (two.bound / 2);
  const bool high = two.largest == 1;
  const std::string problem = analysis_range_problem(high ? read.high : read.low, bound, true);
  if (!problem.empty()) refuse(place(high ? read.high_index : read.low_index), problem);
}

double binary64_run_bytes(const ParameterSet& p, int value_bytes, std::size_t missing_cells,
                          int permutations, int threads) {
  // The analysis holds the input beside its transformed copy, and while it
  // differences, the transformed copy beside the differenced one as well.
  const bool transformed = p.TRANSFORM_CODE != 0;
  const bool differenced = p.T_FLAG != 0 || p.S_FLAG != 0;
  const double analysis =
      binary64_memory(p.ROWS, p.COLUMNS, p.MAX_TIME, value_bytes, p.MAX_SPACE_LAG,
                      p.MAX_TEMP_LAG, threads, (transformed ? 1 : 0) + (differenced ? 1 : 0))
          .bytes;
  if (permutations == 0) return analysis;
  // The permutation tests come after the analysis has let its copies go:
  // the input, one prepared series when it is transformed or differenced,
  // and the permuted series in flight, in the prepared series' type.
  const bool prepared = transformed || differenced;
  const double tests =
      binary64_memory(p.ROWS, p.COLUMNS, p.MAX_TIME, value_bytes, p.MAX_SPACE_LAG,
                      p.MAX_TEMP_LAG, threads, prepared ? 1 : 0)
          .bytes +
      engine_permutation_bytes(p.ROWS, p.COLUMNS, p.MAX_TIME, prepared ? 8 : value_bytes,
                               missing_cells > 0, p.MAX_SPACE_LAG, p.MAX_TEMP_LAG, threads,
                               permutations);
  return std::max(analysis, tests);
}

BatchPlan plan_batch_run(const GivenParameters& given, const BatchOutputs& outputs,
                         const ParameterSet& defaults, const GivenValue& threads,
                         const SeriesDistribution* distribution) {
  BatchPlan plan;
  plan.outputs = outputs;
  GivenParameters& r = plan.resolved;
  r = overlay(default_texts(defaults), given);
  ParameterSet& p = plan.parameters;
  p = defaults;

  // The parameters that need nothing of the data matrix file.
  const GivenValue& title = r[Param::TITLE];
  if (title.text.find_first_of("\r\n") != std::string::npos) {
    refuse(where_of(title, Param::TITLE), "a line end in the title; use one line");
  }
  // Characters, not bytes: a UTF-8 sequence counts once.
  std::size_t characters = 0;
  for (char c : title.text)
    characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (characters > 80) {
    refuse(where_of(title, Param::TITLE),
           std::to_string(characters) + " characters; use at most 80");
  }
  p.PROBLEM = title.text;
  p.CHPROX = coded_word(r[Param::PATTERN], Param::PATTERN, PATTERN_WORDS, "a pattern");
  p.MAX_SPACE_LAG = whole_number(r[Param::SPATIAL_LAG], Param::SPATIAL_LAG, 0, LAG_MAX,
                                 edition::SPACE_LAG_LIMIT);
  p.MAX_TEMP_LAG = whole_number(r[Param::TEMPORAL_LAG], Param::TEMPORAL_LAG, 0, LAG_MAX, 5);
  {
    const GivenValue& v = r[Param::ASYMPTOTE];
    long double value = 0;
    if (!real_number(v.text, value, where_of(v, Param::ASYMPTOTE))) {
      refuse(where_of(v, Param::ASYMPTOTE),
             in_quotes(v.text) + " is not a number; use a real number, such as 80, 0.5 or 1E2");
    }
    p.ASYMPTOTE = value;
  }
  p.TRANSFORM_CODE =
      coded_word(r[Param::TRANSFORM], Param::TRANSFORM, TRANSFORM_WORDS, "a transformation");
  p.T_FLAG = flag(r[Param::TEMPORAL_DIFF], Param::TEMPORAL_DIFF);
  if (!r[Param::CENTRE].text.empty())
    plan.time_centring =
        coded_word(r[Param::CENTRE], Param::CENTRE, CENTRE_WORDS, "a centring") == 1;
  if (!r[Param::WEIGHT_DEVIATIONS].text.empty())
    plan.weight_deviations = flag(r[Param::WEIGHT_DEVIATIONS], Param::WEIGHT_DEVIATIONS) != 0;
  p.S_FLAG = flag(r[Param::SPATIAL_DIFF], Param::SPATIAL_DIFF);
  // --threads without --permutations serves the binary64 analysis alone.
  const bool threads_alone = threads.given() && !r[Param::PERMUTATIONS].given();
  plan.permutations = permutation_settings(r[Param::PERMUTATIONS], r[Param::SEED],
                                           threads_alone ? GivenValue{} : threads,
                                           r[Param::NULL_MODEL]);
  if (threads_alone) plan.threads = whole_number(threads, Param::PERMUTATIONS, 1, 1024);
  if (plan.permutations.THREADS > 0) plan.threads = plan.permutations.THREADS;
  const GivenValue& weights = r[Param::WEIGHTS];
  if (const auto scheme = code_of(WEIGHT_WORDS, weights.text)) {
    p.WT_CHOICE = *scheme;
  } else {
    p.WT_CHOICE = 4;
    std::string words;
    for (const CodeWord& w : WEIGHT_WORDS)
      words += std::string(w.word) + ", ";
    plan.weights = real_list(weights, Param::WEIGHTS,
                             "a weighting; use " + words +
                                 "or typed weights W0,W1,... for lags 0 to the spatial lag order" +
                                 did_you_mean(weights.text, words_of(WEIGHT_WORDS)));
    const int needed = typed_weight_count(p.MAX_SPACE_LAG, p.S_FLAG != 0);
    if (static_cast<int>(plan.weights.size()) != needed) {
      refuse(where_of(weights, Param::WEIGHTS),
             in_quotes(weights.text) + " holds " + std::to_string(plan.weights.size()) +
                 " weights; the spatial lag order " + std::to_string(p.MAX_SPACE_LAG) + " needs " +
                 std::to_string(needed) + ", for lags 0 to " + std::to_string(needed - 1));
    }
  }
  const GivenValue& barriers = r[Param::BARRIERS];
  if (!same_ignoring_case(barriers.text, "none")) {
    p.B_FLAG = 1;
    plan.barrier_strengths = real_list(barriers, Param::BARRIERS,
                                       "a list of barrier strengths; use none or one strength "
                                       "per lattice column, separated by commas");
  } else {
    p.B_FLAG = 0;
  }

  // The data matrix file: readable, numbers only, and the lattice's values.
  const GivenValue& data = r[Param::DATA];
  if (!data.given() || data.text.empty()) {
    refuse("no data matrix file", "name it after the options (" +
                                      std::string(edition::PROGRAM_NAME) +
                                      " run [OPTIONS] DATA_FILE) or as data in the parameter file");
  }
  std::error_code error;
  if (!outputs.scratch.empty() && !fs::is_directory(outputs.scratch, error)) {
    refuse("--scratch", in_quotes(outputs.scratch) + " is not a directory");
  }
  for (const std::string& file : data_files(data.text)) {
    if (is_scratch_file(outputs, file)) {
      refuse("data matrix file", in_quotes(file) +
                                     " is a scratch file (Temp1, Temp2), which every run makes anew");
    }
  }
  // A table or rasters, read into the lattice series; a data matrix file is
  // read below.
  plan.input = read_batch_input(r, distribution != nullptr &&
                                      distribution->reads_raster_windows() &&
                                      plan.permutations.PERMUTATIONS == 0);
  plan.data = plan.input.files.front();
  const bool data_matrix = plan.input.kind == BatchInput::Kind::DATA_MATRIX;
  const std::string text = data_matrix ? data_file_text(plan.data, data_file_limit(r), available_threads(plan)) : "";
  const std::string& missing = r[Param::MISSING].text;
  if (r[Param::MISSING].given() && missing.empty()) {
    refuse(r[Param::MISSING].where, "an empty token; give the text that marks a missing value");
  }
  // A long text is read in pieces on the run's threads, a short one (any
  // classic lattice's) in one.
  constexpr std::size_t PIECE_BYTES = std::size_t{1} << 20;
  const int pieces =
      static_cast<int>(std::min<std::size_t>(available_threads(plan), text.size() / PIECE_BYTES + 1));
  DataMatrixValues scan = read_data_matrix_values(text, missing, pieces);
  if (scan.has_bad_value) {
    using BadValue = DataMatrixScan::BadValue;
    const std::string where = in_quotes(plan.data) + ", " + place_text(scan.bad_place);
    switch (scan.bad_kind) {
      case BadValue::TOO_LONG:
        refuse(where, "a value of more than " + std::to_string(DataMatrixFile::TOKEN_LIMIT) +
                          " characters");
      case BadValue::TOO_SMALL: {
        char least[64];
        std::snprintf(least, sizeof least, "%.6Lg", REAL::MIN_MAGNITUDE);
        refuse(where, in_quotes(scan.bad_text) + " is too small: " + edition::PROGRAM_NAME +
                          " holds no magnitude below " + least + " but 0" +
                          (REAL::MIN_MAGNITUDE > 1e-300L ? "; use varnock" : "; scale the data"));
      }
      case BadValue::OUT_OF_RANGE:
        refuse(where, in_quotes(scan.bad_text) + " is out of range; the magnitude is at most " +
                          real_range());
      case BadValue::NOT_A_NUMBER:
        refuse(where, in_quotes(scan.bad_text) + " is not a number");
    }
  }
  if (data_matrix) {
    take_dimensions(r, scan, plan.data, plan.taken_from_data);
  } else {
    take_input_dimensions(r, plan.input, plan.taken_from_data);
  }
  p.ROWS = whole_number(r[Param::ROWS], Param::ROWS, 1, SIZE_MAX_GIVEN);
  p.COLUMNS = whole_number(r[Param::COLUMNS], Param::COLUMNS, 1, SIZE_MAX_GIVEN);
  p.MAX_TIME = whole_number(r[Param::TIMES], Param::TIMES, 1, SIZE_MAX_GIVEN);
  // Missing cells are the binary64 analysis's: the classic one has none.
  // Rasters read in windows are beyond the classic lattice; their missing
  // cells are counted as the windows are read.
  const std::size_t missing_cells = data_matrix           ? scan.missing
                                    : plan.input.windowed ? 0
                                                          : plan.input.series->missing_count();
  plan.binary64 = needs_binary64(p) || missing_cells > 0;
  if (threads_alone && !plan.binary64) {
    refuse(threads.where, "only with --permutations; without it no permutation tests are made");
  }

  // What needs the lattice.
  if (p.B_FLAG != 0 && static_cast<int>(plan.barrier_strengths.size()) != p.COLUMNS) {
    refuse(where_of(barriers, Param::BARRIERS),
           in_quotes(barriers.text) + " holds " + std::to_string(plan.barrier_strengths.size()) +
               " strengths; the " + std::to_string(p.COLUMNS) + " lattice columns need " +
               std::to_string(p.COLUMNS));
  }
  const std::string lattice = std::to_string(p.ROWS) + " x " + std::to_string(p.COLUMNS);
  switch (plan.binary64 ? differencing_refusal(p) : refusal_of(p)) {
    case Refusal::TEMPORAL_DIFFERENCING:
      refuse(where_of(r[Param::TEMPORAL_DIFF], Param::TEMPORAL_DIFF),
             "needs at least 2 sample times; --times is 1");
    case Refusal::SPATIAL_DIFFERENCING:
      refuse(where_of(r[Param::SPATIAL_DIFF], Param::SPATIAL_DIFF),
             "needs a lag-1 neighbour for every cell; the " + r[Param::PATTERN].text +
                 " pattern on the " + lattice + " lattice leaves a cell without one");
    default:
      break;
  }
  if (pattern_by_code(p.CHPROX)->mask == BESAG && p.ROWS <= 2 && p.COLUMNS <= 2) {
    refuse(where_of(r[Param::PATTERN], Param::PATTERN),
           "besag needs a lattice of 3 or more rows or columns; this one is " + lattice);
  }
  if (data_matrix) check_fit(scan, text, plan.data, p);
  if (data_matrix && r[Param::TRANSFORM].text == "none") {
    plan.precision_notes =
        offset_notes(scan.values, static_cast<std::size_t>(p.ROWS) * p.COLUMNS, p.MAX_TIME,
                     available_threads(plan));
  }
  // Sizes given that read the values in another shape than the file shows.
  // A file without blank lines between times shows one time of many rows:
  // that is no contradiction unless its rows would fit one classic lattice.
  if (const auto layout = data_matrix ? shown_layout(scan) : std::nullopt;
      layout && (layout->times > 1 || (layout->rows <= RMAX && layout->columns <= CMAX))) {
    if (layout->rows != p.ROWS || layout->columns != p.COLUMNS || layout->times != p.MAX_TIME) {
      plan.warnings.push_back(
          in_quotes(plan.data) + " shows " + std::to_string(layout->rows) + " rows x " +
          std::to_string(layout->columns) + " columns x " + std::to_string(layout->times) +
          " times (one lattice row per line), but the run reads it as " +
          std::to_string(p.ROWS) + " x " + std::to_string(p.COLUMNS) + " x " +
          std::to_string(p.MAX_TIME) + " as given");
    }
  }
  if (plan.binary64) {
    const int permutations = plan.permutations.PERMUTATIONS;
    if (permutations > 0 && missing_cells > 0 &&
        plan.permutations.NULL_MODEL == NullModel::TOROIDAL) {
      refuse(where_of(r[Param::NULL_MODEL], Param::NULL_MODEL),
             "the toroidal shifts need every cell present, and this run has " +
                 std::to_string(missing_cells) +
                 (missing_cells == 1 ? " missing cell" : " missing cells") +
                 " (a shift would move them); use --null cells or --null series");
    }
    // A data matrix file's values are read as binary64; a table's and a
    // raster's keep the type they were read in. A raster read in windows has
    // no series here yet (each rank reads its own band later).
    const int value_bytes = !data_matrix && plan.input.series != nullptr &&
                                    plan.input.series->value_type() ==
                                        LatticeSeries::ValueType::BINARY32
                                ? 4
                                : 8;
    MemoryEstimate need{binary64_run_bytes(p, value_bytes, missing_cells, permutations,
                                           available_threads(plan))};
    const double have = available_memory_bytes();
    // Rasters read in windows need each rank's band alone; a rank that
    // cannot hold its own ends the run naming itself.
    if (!plan.input.windowed && need.bytes + static_cast<double>(text.size()) > have) {
      refuse(in_quotes(plan.data),
             "the " + lattice + " x " + std::to_string(p.MAX_TIME) +
                 " run needs about " + gigabytes(need.bytes + static_cast<double>(text.size())) +
                 " of memory; " + gigabytes(have) + " are available");
    }
  }
  // The largest factor of a neighbour's value in a neighbour sum.
  long double weight = 1;
  if (p.WT_CHOICE == 4) {
    for (std::size_t lag = 1; lag < plan.weights.size(); ++lag)
      weight = std::max(weight, std::fabs(plan.weights[lag]));
  }
  if (p.B_FLAG != 0) {
    long double product = 1;
    for (long double strength : plan.barrier_strengths)
      product *= std::max(1.0L, std::fabs(strength));
    weight *= product;
  }
  // Every value against the transformation, named by its place, and against
  // what the arithmetic of the analysis holds.
  if (plan.input.windowed) {
    read_raster_windows(plan, p, weight, *distribution);
  } else if (!data_matrix) {
    if (plan.binary64) plan.series = plan.input.series;
    auto place = [&](std::size_t i) { return input_place(plan.input, i); };
    check_transformation_domain(*plan.input.series, p, place);
    check_analysis_range(*plan.input.series, p, weight, plan.binary64, plan.data, place,
                         available_threads(plan));
  } else {
    // The places come from the lines of the one reading: series_of takes its
    // values and leaves its lines.
    auto place = [&](std::size_t i) {
      return in_quotes(plan.data) + ", " + place_text(scan.place_of(i, text));
    };
    if (plan.binary64) {
      plan.series = std::make_shared<LatticeSeries>(
          series_of(std::move(scan), p.ROWS, p.COLUMNS, p.MAX_TIME));
      check_transformation_domain(*plan.series, p, place);
      check_analysis_range(*plan.series, p, weight, true, plan.data, place,
                           available_threads(plan));
    } else {
      const LatticeSeries values = series_of(std::move(scan), p.ROWS, p.COLUMNS, p.MAX_TIME);
      check_transformation_domain(values, p, place);
      check_analysis_range(values, p, weight, false, plan.data, place);
    }
  }
  check_outputs(plan);
  return plan;
}

}  // namespace varnock
