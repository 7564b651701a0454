/*
 * Examines the text of a data matrix ahead of a run and works out which lattice it can hold.
 * scan_data_matrix goes through the text once, noting where each value stands and the first
 * unusable one; the other functions work from those places and never return to the text.
 * shown_layout and layout_doubt infer the dimensions from line breaks and blank lines, whereas
 * fit_lattice takes given dimensions and follows the row-by-row rule of the reading pass.
 */
#include "data/data_matrix_scan.h"

#include <cmath>
#include <map>

#include "base/number_syntax.h"
#include "base/parameters.h"
#include "base/profile.h"
#include "data/data_matrix_file.h"
#include "data/data_matrix_tokens.h"

namespace varnock {
namespace {

// Records a value's text: the first that is no number, or no REAL, is kept.
void check_value(DataMatrixScan& scan, std::string_view text, TextPlace place) {
  // The place is recorded before the value is judged, so a bad value still counts in the layout.
  scan.values.push_back(place);
  if (scan.has_bad_value) return;
  long double value = 0;
  const bool too_long = text.size() > DataMatrixFile::TOKEN_LIMIT;
  // A text over the limit is not parsed at all. The limit matches read_real: 4096 characters pass,
  // 4097 do not.
  const bool number = !too_long && parse_real(text, value);
  const long double magnitude = std::fabs(value);
  // Zero is let through separately, since it lies below the smallest magnitude and would otherwise
  // be refused.
  if (number && std::isfinite(value) && magnitude <= REAL::MAX &&
      (magnitude == 0 || magnitude >= REAL::MIN_MAGNITUDE)) {
    return;
  }
  scan.has_bad_value = true;
  // True for a readable number that is too large or too small, false for text that is no number or
  // is too long.
  scan.bad_value_out_of_range = number;
  scan.bad_kind = bad_value_kind(too_long, number, magnitude);
  scan.bad_place = place;
  scan.bad_text = std::string(text.substr(0, 40));
}

}  // namespace

// Expects a value already found bad: a magnitude of 0, though valid, would come out as TOO_SMALL.
DataMatrixScan::BadValue bad_value_kind(bool too_long, bool number, long double magnitude) {
  using BadValue = DataMatrixScan::BadValue;
  if (too_long) return BadValue::TOO_LONG;
  if (!number) return BadValue::NOT_A_NUMBER;
  return magnitude < REAL::MIN_MAGNITUDE ? BadValue::TOO_SMALL : BadValue::OUT_OF_RANGE;
}

DataMatrixScan scan_data_matrix(std::string_view text) {
  DataMatrixScan scan;
  for_each_data_token(text, [&](std::string_view token, int line, int column, std::size_t) {
    check_value(scan, token, {line, column});
    return true;
  });
  return scan;
}

std::optional<LatticeLayout> shown_layout(const DataMatrixScan& scan) {
  if (scan.values.empty()) return std::nullopt;
  // Values per non-blank line, and the lines of each block.
  std::vector<int> per_line;  // values of each non-blank line, in order
  std::vector<int> block_lines;
  int previous_line = 0;
  for (const TextPlace& v : scan.values) {
    if (v.line == previous_line) {
      ++per_line.back();
      continue;
    }
    if (previous_line == 0 || v.line > previous_line + 1) block_lines.push_back(0);
    ++block_lines.back();
    per_line.push_back(1);
    previous_line = v.line;
  }
  const int columns = per_line.front();
  const int rows = block_lines.front();
  const int times = static_cast<int>(block_lines.size());
  for (int count : per_line)
    if (count != columns) return std::nullopt;
  for (int count : block_lines)
    if (count != rows) return std::nullopt;
  if (rows > RMAX || columns > CMAX || times > TMAX) return std::nullopt;
  return LatticeLayout{rows, columns, times};
}

namespace {

// The count that most entries have (the first such count on a tie).
int usual_count(const std::vector<int>& counts) {
  std::map<int, int> frequency;
  for (int c : counts)
    ++frequency[c];
  int usual = counts.front(), most = 0;
  // The loop follows the order of the counts, not of the map, which is sorted by value; with the
  // strict comparison the earliest count wins a tie. For {4, 3} the result is 4. The list must not
  // be empty.
  for (int c : counts) {
    if (frequency[c] > most) {
      most = frequency[c];
      usual = c;
    }
  }
  return usual;
}

// The non-blank lines: their numbers and values, and the blocks of lines
// between blank lines (the first line of each and its number of lines).
struct LineCounts {
  std::vector<int> line, values;
  std::vector<int> block_start, block_lines;
};

LineCounts line_counts(const ValueLines& lines) {
  LineCounts c;
  c.line = lines.line;
  c.values = lines.values;
  int previous_line = 0;
  for (const int line : lines.line) {
    if (previous_line == 0 || line > previous_line + 1) {
      c.block_start.push_back(line);
      c.block_lines.push_back(0);
    }
    // The first line always opens a block, so back() has an entry to count in.
    ++c.block_lines.back();
    previous_line = line;
  }
  return c;
}

}  // namespace

// Relies on the values standing in text order: those of one line are adjacent, so comparing with
// the previous line is enough.
ValueLines value_lines(const DataMatrixScan& scan) {
  ValueLines lines;
  int previous_line = 0;
  for (const TextPlace& v : scan.values) {
    if (v.line == previous_line) {
      ++lines.values.back();
      continue;
    }
    lines.line.push_back(v.line);
    lines.values.push_back(1);
    previous_line = v.line;
  }
  return lines;
}

std::optional<OddLine> first_odd_line(const DataMatrixScan& scan) {
  return first_odd_line(value_lines(scan));
}

std::optional<OddLine> first_odd_line(const ValueLines& lines) {
  if (lines.line.empty()) return std::nullopt;
  const LineCounts c = line_counts(lines);
  const int usual = usual_count(c.values);
  // On a tie the earlier count is the usual one, so of two lines with 3 and 4 values the second is
  // reported.
  for (std::size_t i = 0; i < c.values.size(); ++i)
    if (c.values[i] != usual) return OddLine{c.line[i], c.values[i], usual};
  return std::nullopt;
}

std::string layout_doubt(const DataMatrixScan& scan) {
  return layout_doubt(value_lines(scan));
}

// The checks run from lines to blocks to limits, and each relies on the one before. An empty
// result means no doubt, which for a scan is exactly when shown_layout gives a layout.
std::string layout_doubt(const ValueLines& lines) {
  if (lines.line.empty()) return "it holds no values";
  if (const auto odd = first_odd_line(lines)) {
    return "line " + std::to_string(odd->line) + " holds " + std::to_string(odd->values) +
           (odd->values == 1 ? " value" : " values") + " where most lines hold " +
           std::to_string(odd->usual);
  }
  const LineCounts c = line_counts(lines);
  const int usual = usual_count(c.block_lines);
  for (std::size_t i = 0; i < c.block_lines.size(); ++i) {
    if (c.block_lines[i] != usual) {
      return "the time that begins on line " + std::to_string(c.block_start[i]) + " has " +
             std::to_string(c.block_lines[i]) + (c.block_lines[i] == 1 ? " line" : " lines") +
             " where the others have " + std::to_string(usual);
    }
  }
  const auto over = [](int n, const char* what, int most) {
    return "it shows " + std::to_string(n) + " " + what + ", more than " + std::to_string(most);
  };
  // All lines and all blocks have equal counts by now, so the first of each speaks for the rest.
  if (c.block_lines.front() > RMAX) return over(c.block_lines.front(), "lattice rows", RMAX);
  if (c.values.front() > CMAX) return over(c.values.front(), "lattice columns", CMAX);
  if (static_cast<int>(c.block_lines.size()) > TMAX) {
    return over(static_cast<int>(c.block_lines.size()), "times", TMAX);
  }
  return "";
}

// Stops at the first misfit in reading order, so a skipped value hides a later shortage. For 2
// rows of 2 columns, "1 2 3\n4 5 6" gives SKIPPED at the 3, time 1, row 1. columns must be at
// least 1, because the row's last value is looked up.
LatticeFit fit_lattice(const DataMatrixScan& scan, int rows, int columns, int times) {
  const std::vector<TextPlace>& v = scan.values;
  std::size_t next = 0;
  for (int t = 1; t <= times; ++t) {
    for (int r = 1; r <= rows; ++r) {
      if (v.size() - next < static_cast<std::size_t>(columns))
        return {LatticeFit::TOO_FEW, {}, 0, 0};
      next += static_cast<std::size_t>(columns);
      // The rest of the line of the row's last value is skipped.
      const int line = v[next - 1].line;
      if (next < v.size() && v[next].line == line) {
        return {LatticeFit::SKIPPED, v[next], t, r};
      }
    }
  }
  // Only values on lines after the last row's end are surplus; extra ones on that line were
  // already reported as skipped.
  if (next < v.size()) return {LatticeFit::SURPLUS, v[next], 0, 0};
  return {};
}

}  // namespace varnock
