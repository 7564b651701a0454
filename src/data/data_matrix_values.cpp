#include "data/data_matrix_values.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "base/number_syntax.h"
#include "base/profile.h"
#include "data/data_matrix_file.h"
#include "data/data_matrix_tokens.h"

namespace varnock {

DataMatrixValues read_data_matrix_values(std::string_view text, std::string_view missing) {
  DataMatrixValues read;
  read.values.reserve(text.size() / 4);
  int listed_line = 0;  // the last line entered in read.lines
  for_each_data_token(text, [&](std::string_view token, int line, int column,
                                std::size_t line_start) {
    const bool line_listed = listed_line == line;
    if (!missing.empty() && token == missing) {
      if (!line_listed) {
        read.lines.push_back({line, read.values.size(), 0, line_start});
        listed_line = line;
      }
      ++read.lines.back().count;
      read.values.push_back(std::numeric_limits<double>::quiet_NaN());
      ++read.missing;
      return true;
    }
    double value = 0.0;
    using BadValue = DataMatrixScan::BadValue;
    const bool too_long = token.size() > DataMatrixFile::TOKEN_LIMIT;
    bool number = !too_long && parse_real64(token, value);
    long double magnitude = std::fabs(value);
    if (number && (magnitude == 0.0L || !std::isfinite(value) || std::fabs(value) < DBL_MIN)) {
      // Beyond binary64's range or near its bottom: judged in extended
      // precision, as the scan of a classic run judges it.
      long double wide = 0;
      parse_real(token, wide);
      magnitude = std::fabs(wide);
    }
    const bool fits = number && std::isfinite(static_cast<double>(magnitude)) &&
                      magnitude <= REAL::MAX &&
                      (magnitude == 0.0L || magnitude >= REAL::MIN_MAGNITUDE);
    if (!fits) {
      read.has_bad_value = true;
      read.bad_value_out_of_range = number;
      read.bad_kind = too_long                          ? BadValue::TOO_LONG
                      : !number                         ? BadValue::NOT_A_NUMBER
                      : magnitude < REAL::MIN_MAGNITUDE ? BadValue::TOO_SMALL
                                                        : BadValue::OUT_OF_RANGE;
      read.bad_place = {line, column};
      read.bad_text = std::string(token.substr(0, 40));
      return false;
    }
    if (!line_listed) {
      read.lines.push_back({line, read.values.size(), 0, line_start});
      listed_line = line;
    }
    ++read.lines.back().count;
    read.values.push_back(value);
    return true;
  });
  return read;
}

TextPlace DataMatrixValues::place_of(std::size_t k, std::string_view text) const {
  const auto it = std::upper_bound(lines.begin(), lines.end(), k,
                                   [](std::size_t v, const Line& l) { return v < l.first; });
  const Line& l = *(it - 1);
  // Skip to the value's start on its line.
  std::size_t i = l.text_start;
  for (std::size_t seen = 0;; ++seen) {
    while (static_cast<unsigned char>(text[i]) <= 32)
      ++i;
    if (seen == k - l.first) break;
    while (i < text.size() && static_cast<unsigned char>(text[i]) > 32)
      ++i;
  }
  return {l.number, static_cast<int>(i - l.text_start) + 1};
}

std::optional<LatticeLayout> shown_layout(const DataMatrixValues& read) {
  if (read.lines.empty()) return std::nullopt;
  const int columns = read.lines.front().count;
  std::vector<int> block_lines;
  int previous = 0;
  for (const auto& l : read.lines) {
    if (l.count != columns) return std::nullopt;
    if (previous == 0 || l.number > previous + 1) block_lines.push_back(0);
    ++block_lines.back();
    previous = l.number;
  }
  const int rows = block_lines.front();
  for (int count : block_lines)
    if (count != rows) return std::nullopt;
  return LatticeLayout{rows, columns, static_cast<int>(block_lines.size())};
}

ValueLines value_lines(const DataMatrixValues& read) {
  ValueLines lines;
  for (const auto& l : read.lines) {
    lines.line.push_back(l.number);
    lines.values.push_back(l.count);
  }
  return lines;
}

LatticeFit fit_lattice(const DataMatrixValues& read, std::string_view text, int rows, int columns,
                       int times) {
  const std::size_t total = read.values.size();
  std::size_t next = 0;
  // The line of each value, found by walking the lines along with it.
  std::size_t line = 0;
  auto line_of = [&](std::size_t k) {
    while (line + 1 < read.lines.size() && read.lines[line + 1].first <= k)
      ++line;
    return read.lines[line].number;
  };
  for (int t = 1; t <= times; ++t) {
    for (int r = 1; r <= rows; ++r) {
      if (total - next < static_cast<std::size_t>(columns)) return {LatticeFit::TOO_FEW, {}, 0, 0};
      next += static_cast<std::size_t>(columns);
      // The rest of the line of the row's last value is skipped.
      const int last_line = line_of(next - 1);
      if (next < total && line_of(next) == last_line) {
        return {LatticeFit::SKIPPED, read.place_of(next, text), t, r};
      }
    }
  }
  if (next < total) return {LatticeFit::SURPLUS, read.place_of(next, text), 0, 0};
  return {};
}

LatticeSeries series_of(DataMatrixValues&& read, int rows, int columns, int times) {
  read.values.resize(static_cast<std::size_t>(rows) * columns * times);
  const bool any_missing = read.missing > 0;
  LatticeSeries series(rows, columns, times, std::move(read.values));
  if (any_missing) {
    for (std::size_t i = 0; i < series.size(); ++i)
      if (std::isnan(series.value_at(i))) series.set_missing_at(i);
  }
  return series;
}

}  // namespace varnock
