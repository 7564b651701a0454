#include "run/batch_input.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "base/notation.h"
#include "base/number_syntax.h"
#include "base/profile.h"
#include "base/whole_file.h"
#include "data/analysis_range.h"
#include "data/data_matrix_file.h"
#include "data/transformation_domain.h"
#include "data/transformations.h"

namespace varnock {
namespace {

[[noreturn]] void refuse(const std::string& where, const std::string& problem) {
  throw BatchInputError{where + ": " + problem};
}

std::string in_quotes(const std::string& text) {
  return "\"" + text + "\"";
}

// A size given for a table or a raster: a whole number from 1, or 0 when not given.
int given_size(const GivenValue& v) {
  if (!v.given()) return 0;
  long value = 0;
  if (!parse_whole(v.text, value) || value < 1 || value > 2147483647L) {
    refuse(v.where, in_quotes(v.text) + " is not a size; use a whole number from 1");
  }
  return static_cast<int>(value);
}

// A table may hold up to 1 GiB (some 50 million lines); any other data file
// is read up to the 64 MiB of the data matrix file's reading, so that a device
// that never ends stops at that bound.
constexpr std::size_t TABLE_BYTES_LIMIT = std::size_t{1} << 30;
constexpr auto DATA_MATRIX_BYTES_LIMIT = static_cast<std::size_t>(DataMatrixFile::READ_LIMIT);

bool read_text(const std::string& name, std::string& text, int& error) {
  switch (read_bounded_file(name, DATA_MATRIX_BYTES_LIMIT, text, error)) {
    case BoundedRead::READ:
      return true;
    case BoundedRead::FAILED:
      return false;
    case BoundedRead::TOO_LONG:
      break;
  }
  if (looks_like_table(text)) {
    switch (read_bounded_file(name, TABLE_BYTES_LIMIT, text, error)) {
      case BoundedRead::READ:
        return true;
      case BoundedRead::FAILED:
        return false;
      case BoundedRead::TOO_LONG:
        refuse(in_quotes(name), too_long_text(TABLE_BYTES_LIMIT));
    }
  }
  refuse(in_quotes(name), "more than 64 MiB; a data matrix file of the lattices a run takes "
                          "is far shorter, and the reading of a run takes no value beyond "
                          "its first 64 MiB");
}

// The first 64 KiB of a file (all of a shorter one); false when it cannot
// be opened.
bool read_head(const std::string& name, std::string& head) {
  std::FILE* f = std::fopen(name.c_str(), "rbe");
  if (f == nullptr) return false;
  head.resize(64 * 1024);
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  return true;
}

// Whether the first value of a text is a number (or the text holds none).
bool opens_with_a_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
  std::size_t end = i;
  while (end < text.size() && static_cast<unsigned char>(text[end]) > 32) ++end;
  if (end == i) return true;
  long double value = 0;
  return parse_real(text.substr(i, end - i), value);
}

bool starts_as_binary(const std::string& name) {
  // Only a regular file is looked into twice: a FIFO's bytes are read once.
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::FILE* f = std::fopen(name.c_str(), "rbe");
  if (f == nullptr) return false;
  char head[4096];
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return std::memchr(head, '\0', got) != nullptr;
}

// --band: whole numbers from 1 and ranges of them ("1,3,5", "2-7").
std::vector<int> band_list(const GivenValue& v) {
  std::vector<int> bands;
  const std::string allowed = "; use band numbers from 1 and ranges, such as 1,3,5 or 2-7";
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = v.text.find(',', start);
    const std::string item =
        v.text.substr(start, comma == std::string::npos ? comma : comma - start);
    const std::size_t dash = item.find('-', 1);
    long first = 0, last = 0;
    const bool ok = dash == std::string::npos
                        ? parse_whole(item, first) && (last = first, true)
                        : parse_whole(item.substr(0, dash), first) &&
                              parse_whole(item.substr(dash + 1), last);
    if (!ok || first < 1 || last < first || last > 100000) {
      refuse(v.where, in_quotes(v.text) + ": " + in_quotes(item) + " is no band" + allowed);
    }
    for (long b = first; b <= last; ++b)
      bands.push_back(static_cast<int>(b));
    if (comma == std::string::npos) return bands;
    start = comma + 1;
  }
}

void read_raster_input(BatchInput& input, const GivenParameters& r, bool windows) {
  for (Param p : {Param::VALUE, Param::MISSING}) {
    if (r[p].given()) {
      refuse(r[p].where, "applies to tables and data matrix files; a raster's missing cells are "
                         "its nodata value and its mask");
    }
  }
  RasterOptions options;
  if (r[Param::BAND].given()) options.bands = band_list(r[Param::BAND]);
  options.variable = r[Param::VARIABLE].text;
  input.options = options;
  try {
    if (windows) {
      // The shape alone first: a lattice beyond the classic ones is read by
      // the ranks, each its window.
      input.raster = read_raster_rows(input.files, options, 0, 0);
      input.windowed = input.raster.rows > RMAX || input.raster.columns > CMAX ||
                       input.raster.times > TMAX;
    }
    if (!input.windowed) input.raster = read_rasters(input.files, options);
  } catch (const InputRefusal& e) {
    throw BatchInputError{e.message};
  }
  input.kind = BatchInput::Kind::RASTER;
  if (!input.windowed) {
    input.series = std::make_shared<LatticeSeries>(std::move(input.raster.series));
  }
  // Sizes given must be those of the rasters.
  const Param dims[] = {Param::ROWS, Param::COLUMNS, Param::TIMES};
  const int sizes[] = {input.raster.rows, input.raster.columns, input.raster.times};
  for (int i = 0; i < 3; ++i) {
    const GivenValue& v = r[dims[i]];
    if (v.given() && v.text != std::to_string(sizes[i])) {
      refuse(v.where, in_quotes(v.text) + " contradicts the rasters, which have " +
                          std::to_string(sizes[i]) + "; leave it out");
    }
  }
}

}  // namespace

BatchInput read_batch_input(const GivenParameters& r, bool raster_windows) {
  BatchInput input;
  input.files = data_files(r[Param::DATA].text);
  const std::string& name = input.files.front();
  const std::string& missing = r[Param::MISSING].text;
  // The check reads the file, and the run reads it again: a FIFO would give
  // its data once and then hold the run up for ever.
  for (const std::string& file : input.files) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) continue;
    refuse(in_quotes(file), "is a FIFO, whose data can be read only once, and a run reads its "
                            "data matrix file twice (to check it, then to analyse it); give a file");
  }
  const bool raster_options = r[Param::BAND].given() || r[Param::VARIABLE].given();
  if (input.files.size() > 1 || raster_options) {
    if (input.files.size() > 1 && !raster_options && !opens_as_raster(name)) {
      refuse(in_quotes(name),
             "not a raster GDAL reads; several data files are the times of a raster series");
    }
    read_raster_input(input, r, raster_windows);
    return input;
  }
  // A binary file (a NUL among its first bytes: GeoTIFF, netCDF, ...) goes to
  // GDAL before its whole text is read.
  if (starts_as_binary(name) && opens_as_raster(name)) {
    read_raster_input(input, r, raster_windows);
    return input;
  }
  // The first bytes tell a table (its header) from a data matrix file; a text
  // that opens with no number may be a raster GDAL reads (an ASCII grid).
  std::string head;
  if (!read_head(name, head)) {
    // A dataset name such as NETCDF:"file.nc":pr is no file of its own.
    if (opens_as_raster(name)) {
      read_raster_input(input, r, raster_windows);
      return input;
    }
    input.kind = BatchInput::Kind::DATA_MATRIX;  // its reading names the system's error
    return input;
  }
  if (looks_like_table(head)) {
    std::string text;
    int error = 0;
    if (!read_text(name, text, error)) {
      refuse(in_quotes(name), std::string("cannot be read (") + std::strerror(error) + ")");
    }
    if (r[Param::MISSING].given() && missing.empty()) {
      refuse(r[Param::MISSING].where, "an empty token; a table's empty fields are missing anyway");
    }
    TableOptions options;
    options.value_column = r[Param::VALUE].text;
    options.missing = missing;
    options.rows = given_size(r[Param::ROWS]);
    options.columns = given_size(r[Param::COLUMNS]);
    options.times = given_size(r[Param::TIMES]);
    options.value_limit = static_cast<double>(REAL::MAX);
    try {
      input.table = read_table(text, name, options);
    } catch (const InputRefusal& e) {
      throw BatchInputError{e.message};
    }
    input.kind = BatchInput::Kind::TABLE;
    input.series = std::make_shared<LatticeSeries>(std::move(input.table.series));
    input.time_labels = input.table.time_labels;
    return input;
  }
  if (!opens_with_a_number(head) && opens_as_raster(name)) {
    read_raster_input(input, r, raster_windows);
    return input;
  }
  if (r[Param::VALUE].given()) {
    refuse(r[Param::VALUE].where, in_quotes(name) + " is not a table (its first line names no "
                                                    "columns row and col); a data matrix file "
                                                    "has no value column");
  }
  input.kind = BatchInput::Kind::DATA_MATRIX;
  return input;
}

void take_input_dimensions(GivenParameters& r, const BatchInput& input, std::string& taken) {
  const Param dims[] = {Param::ROWS, Param::COLUMNS, Param::TIMES};
  const int sizes[] = {input.series ? input.series->rows() : input.raster.rows,
                       input.series ? input.series->columns() : input.raster.columns,
                       input.series ? input.series->times() : input.raster.times};
  for (int i = 0; i < 3; ++i) {
    GivenValue& v = r[dims[i]];
    if (v.given()) continue;
    v.text = std::to_string(sizes[i]);
    v.where = "--" + std::string(param_name(dims[i])) + " (taken from " +
              in_quotes(input.files.front()) + ")";
    if (!taken.empty()) taken += ' ';
    taken += "--" + std::string(param_name(dims[i])) + " " + v.text;
  }
}

std::string input_place(const BatchInput& input, std::size_t i) {
  const std::string file = in_quotes(input.files.front());
  switch (input.kind) {
    case BatchInput::Kind::DATA_MATRIX:
      break;
    case BatchInput::Kind::TABLE:
      return file + ", " + table_place(input.table, i);
    case BatchInput::Kind::RASTER:
      return raster_place(input.raster, *input.series, i);
  }
  return file;
}

std::string transformation_domain_problem(const ParameterSet& p, double x,
                                          std::optional<double> larger_asymptote) {
  const auto t = static_cast<TRANSFORM_TYPE>(p.TRANSFORM_CODE);
  const long double A = p.ASYMPTOTE;
  std::string what = std::string("the ") + transform_name(t) + " transformation";
  if (uses_asymptote(t)) what += " with asymptote " + shortest_text(static_cast<double>(A));
  std::string remedy = "give --transform none";
  if (larger_asymptote) {
    remedy += ", or --asymptote " + shortest_text(*larger_asymptote) + " or more (the largest value)";
  }
  return shortest_text(x) + " is outside the domain of " + what + ", which needs " +
         domain_text(t, A, REAL::MAX) + "; " + remedy;
}

bool larger_asymptote_may_serve(const ParameterSet& p, double x) {
  const auto t = static_cast<TRANSFORM_TYPE>(p.TRANSFORM_CODE);
  return (t == TRANSFORM_TYPE::LOGIT || t == TRANSFORM_TYPE::MONO) && x > p.ASYMPTOTE;
}

void check_transformation_domain(const LatticeSeries& s, const ParameterSet& p,
                                 const std::function<std::string(std::size_t)>& place) {
  const auto t = static_cast<TRANSFORM_TYPE>(p.TRANSFORM_CODE);
  const auto bad = first_outside_domain(s, t, p.ASYMPTOTE, REAL::MAX);
  if (!bad) return;
  const double x = s.value_at(*bad);
  // A larger asymptote takes every value of the logistic and monomolecular
  // forms that lies above the domain.
  std::optional<double> larger;
  if (larger_asymptote_may_serve(p, x)) {
    double largest = x;
    for (std::size_t i = 0; i < s.size(); ++i)
      if (s.present_at(i)) largest = std::max(largest, s.value_at(i));
    bool all = true;
    for (std::size_t i = 0; i < s.size() && all; ++i)
      if (s.present_at(i)) all = in_domain(t, largest, s.value_at(i), REAL::MAX);
    if (all) larger = largest;
  }
  refuse(place(*bad), transformation_domain_problem(p, x, larger));
}

namespace {

// "1.8e+308": a limit as a user reads it.
std::string three_digits(long double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2Lg", x);
  return text;
}

}  // namespace

AnalysedValues analysed_values_of(const ParameterSet& p, long double weight) {
  AnalysedValues how;
  how.transform = static_cast<TRANSFORM_TYPE>(p.TRANSFORM_CODE);
  how.asymptote = p.ASYMPTOTE;
  how.temporal_diff = p.T_FLAG != 0;
  how.spatial_diff = p.S_FLAG != 0;
  how.weight = std::max(1.0L, weight);
  return how;
}

std::string analysis_range_problem(double value, long double bound, bool binary64) {
  const long double limit = binary64 ? static_cast<long double>(DBL_MAX) : REAL::MAX;
  if (!(bound > limit)) return "";
  // The power of ten that brings the sums within the range.
  const int digits = static_cast<int>(std::ceil(std::log10(std::sqrt(bound / limit))));
  return shortest_text(value) + " is too large for the arithmetic of this " +
         (binary64 ? "binary64" : "classic") + " run: the sums of squares that its " +
         "analysis forms of values this large pass " + three_digits(limit) +
         ", the largest number it holds; scale the data down (divide every value by 1e" +
         std::to_string(std::max(1, digits)) + " or more)";
}

void check_analysis_range(const LatticeSeries& s, const ParameterSet& p, long double weight,
                          bool binary64, const std::string& data,
                          const std::function<std::string(std::size_t)>& place, int threads) {
  const AnalysedValues how = analysed_values_of(p, weight);
  const SumBound sums = analysis_sum_bound(s, how, threads);
  const std::string problem = analysis_range_problem(s.value_at(sums.largest), sums.bound, binary64);
  if (!problem.empty()) refuse(place(sums.largest), problem);
  const int analysed_times = p.MAX_TIME - (how.temporal_diff ? 1 : 0);
  const bool space_time = p.MAX_TEMP_LAG >= 1 && analysed_times >= 2;
  if (binary64 || !space_time) return;
  const std::string transformed = how.transform == TRANSFORM_TYPE::NONE ? "" : " transformed";
  if ((!how.spatial_diff || p.B_FLAG == 0) && analysed_values_constant(s, how)) {
  const std::string what = how.temporal_diff
                               ? "every" + transformed + " value differs from the one before it by the same amount"
                               : "every" + transformed + " value is the same";
    refuse(in_quotes(data), what + ", so the space-time coefficients have no variation to "
                                   "correlate; give --temporal-lag 0 for the purely spatial "
                                   "analysis, which notes each time without variation");
  }
  if (analysed_values_repeat_in_time(s, how)) {
    const std::string repeat =
        how.temporal_diff
            ? "every cell's" + transformed + " value changes by the same amount at every time"
            : "every cell has the same" + transformed + " value at every time";
    refuse(in_quotes(data), repeat + ", so the space-time lag variables of successive temporal "
                                     "lags coincide and their partials cannot be formed; give "
                                     "--temporal-lag 0 for the purely spatial analysis");
  }
}

}  // namespace varnock
