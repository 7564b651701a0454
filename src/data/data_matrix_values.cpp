#include "data/data_matrix_values.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

#include "base/memory.h"
#include "base/number_syntax.h"
#include "base/parallel.h"
#include "base/profile.h"
#include "data/data_matrix_file.h"
#include "data/data_matrix_tokens.h"

namespace varnock {

namespace {

// Whether a token that binary64 reads as 0 is 0 in any precision: every digit
// of its mantissa is 0 (so "0.000e5" is, and "1e-400" is not).
bool zero_mantissa(std::string_view token) {
  for (const char c : token) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return false;
  }
  return true;
}

// Parses one value; false, with `read`'s fault set, when it is no number the
// program's reals hold.
bool take_value(std::string_view token, double& value, DataMatrixValues& read, int line,
                int column) {
  const bool too_long = token.size() > DataMatrixFile::TOKEN_LIMIT;
  const bool number = !too_long && parse_real64(token, value);
  long double magnitude = std::fabs(value);
  if (number && std::isnormal(value)) {
    if (magnitude <= REAL::MAX && magnitude >= REAL::MIN_MAGNITUDE) return true;
  } else if (number && value == 0.0 && zero_mantissa(token)) {
    return true;
  } else if (number) {
    // Beyond binary64's range or near its bottom: judged in extended
    // precision, as the scan of a classic run judges it.
    long double wide = 0;
    parse_real(token, wide);
    magnitude = std::fabs(wide);
  }
  const bool fits = number && std::isfinite(static_cast<double>(magnitude)) &&
                    magnitude <= REAL::MAX &&
                    (magnitude == 0.0L || magnitude >= REAL::MIN_MAGNITUDE);
  if (fits) return true;
  read.has_bad_value = true;
  read.bad_value_out_of_range = number;
  read.bad_kind = bad_value_kind(too_long, number, magnitude);
  read.bad_place = {line, column};
  read.bad_text = std::string(token.substr(0, 40));
  return false;
}

// One piece of the text, read on its own: its line numbers count from 1 at
// its start, its values go to their place in the whole reading.
struct Piece {
  DataMatrixValues read;  // its lines, missing count and fault; no values
  std::size_t first = 0;  // the whole reading's index of its first value
  std::size_t count = 0;  // the values it read
  TokenScanEnd end;
};

// The values of text[begin, end) before its first Ctrl-Z: the characters
// above the blank that follow one at or below it.
std::size_t count_values(std::string_view text, std::size_t begin, std::size_t end) {
  constexpr char CTRL_Z = 26;
  if (end == begin) return 0;
  if (const void* z = std::memchr(text.data() + begin, CTRL_Z, end - begin))
    end = static_cast<std::size_t>(static_cast<const char*>(z) - text.data());
  // Eight characters at a time: a byte's top bit marks a character above the
  // blank (adding 95 to its low seven bits carries into the top bit from 33
  // on; a byte from 128 has it already), and a value starts where a marked
  // byte follows an unmarked one.
  constexpr std::uint64_t LOW7 = 0x7F7F7F7F7F7F7F7FULL, ADD = 0x5F5F5F5F5F5F5F5FULL;
  constexpr std::uint64_t TOP = 0x8080808080808080ULL;
  std::size_t n = 0;
  std::uint64_t previous_top = 0;  // a piece starts a line: no value before it
  std::size_t i = begin;
  for (; std::endian::native == std::endian::little && i + 8 <= end; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    const std::uint64_t above = (((word & LOW7) + ADD) | word) & TOP;
    // In memory order (little-endian: each byte's neighbour before it is the
    // next lower byte), the marks of the bytes before.
    const std::uint64_t before = (above << 8) | previous_top;
    // The marks of the starts, one a byte, summed by a multiply into the top byte.
    n += static_cast<std::size_t>((((above & ~before) >> 7) * 0x0101010101010101ULL) >> 56);
    previous_top = above >> 56;
  }
  bool previous_above = previous_top != 0;
  for (; i < end; ++i) {
    const bool above = static_cast<unsigned char>(text[i]) > 32;
    n += static_cast<std::size_t>(above && !previous_above);
    previous_above = above;
  }
  return n;
}

// Reads text[begin, end) into `piece` and its values to `out`, stopping at
// its first bad value, or early once a piece before it (`earliest_fault` <
// `index`) has found one, since the reading then ends there.
void read_piece(std::string_view text, std::size_t begin, std::size_t end,
                std::string_view missing, double* out, int index,
                const std::atomic<int>& earliest_fault, Piece& piece) {
  DataMatrixValues& read = piece.read;
  std::size_t taken = 0;
  int listed_line = 0;  // the last line entered in read.lines
  piece.end = scan_data_tokens(text, begin, end, [&](std::string_view token, int line,
                                                     int column, std::size_t line_start) {
    const bool line_listed = listed_line == line;
    if (!line_listed && earliest_fault.load(std::memory_order_relaxed) < index) return false;
    double value = std::numeric_limits<double>::quiet_NaN();
    if (!missing.empty() && token == missing) {
      ++read.missing;
    } else if (!take_value(token, value, read, line, column)) {
      return false;
    }
    if (!line_listed) {
      read.lines.push_back({line, piece.first + taken, 0, line_start});
      listed_line = line;
    }
    ++read.lines.back().count;
    out[taken++] = value;
    return true;
  });
  piece.count = taken;
}

}  // namespace

std::vector<std::size_t> line_pieces(std::string_view text, int count) {
  const std::size_t n = text.size();
  std::vector<std::size_t> starts{0};
  for (int k = 1; k < count; ++k) {
    std::size_t p = std::max(starts.back(), n / static_cast<std::size_t>(count) * k);
    // The first line start at or after p: a CR LF is one line end.
    if (p > 0 && p < n && text[p - 1] == '\r' && text[p] == '\n') ++p;
    if (p > 0 && text[p - 1] != '\n' && text[p - 1] != '\r') {
      while (p < n && text[p] != '\n' && text[p] != '\r')
        ++p;
      if (p < n && text[p] == '\r' && p + 1 < n && text[p + 1] == '\n') ++p;
      if (p < n) ++p;
    }
    if (p >= n) break;
    if (p > starts.back()) starts.push_back(p);
  }
  starts.push_back(n);
  return starts;
}

DataMatrixValues read_data_matrix_values(std::string_view text, std::string_view missing,
                                         int pieces) {
  const std::vector<std::size_t> starts = line_pieces(text, std::max(1, pieces));
  const int count = static_cast<int>(starts.size()) - 1;
  std::vector<Piece> part(static_cast<std::size_t>(count));
  // Each piece's values are counted first, so that every piece reads into
  // its place in the one vector of values.
  on_threads(count, [&](int k) { part[k].count = count_values(text, starts[k], starts[k + 1]); });
  std::size_t total = 0;
  for (Piece& piece : part) {
    piece.first = total;
    total += piece.count;
  }
  DataMatrixValues all;
  all.values.reserve(total);
  populate_pages(all.values.data(), total * sizeof(double), count);
  all.values.resize(total);
  std::atomic<int> earliest_fault{count};
  on_threads(count, [&](int k) {
    read_piece(text, starts[k], starts[k + 1], missing, all.values.data() + part[k].first, k,
               earliest_fault, part[k]);
    if (part[k].read.has_bad_value || part[k].end.ctrl_z) {
      int earlier = earliest_fault.load();
      while (k < earlier && !earliest_fault.compare_exchange_weak(earlier, k)) {
      }
    }
  });
  // The pieces in file order up to the first that ends the reading (a bad
  // value or a Ctrl-Z): their lines numbered on from the pieces before them.
  const int last = std::min(earliest_fault.load(), count - 1);
  all.values.resize(part[last].first + part[last].count);
  int lines_before = 0;
  for (int k = 0; k <= last; ++k) {
    DataMatrixValues& r = part[k].read;
    if (k == 0) {
      all.lines = std::move(r.lines);
    } else {
      for (DataMatrixValues::Line line : r.lines) {
        line.number += lines_before;
        all.lines.push_back(line);
      }
    }
    all.missing += r.missing;
    if (r.has_bad_value) {
      all.has_bad_value = true;
      all.bad_value_out_of_range = r.bad_value_out_of_range;
      all.bad_kind = r.bad_kind;
      all.bad_place = {r.bad_place.line + lines_before, r.bad_place.column};
      all.bad_text = std::move(r.bad_text);
    }
    lines_before += part[k].end.line_ends;
  }
  return all;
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
