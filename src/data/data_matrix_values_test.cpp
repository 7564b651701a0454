#include "data/data_matrix_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace varnock {
namespace {

// A 20-line text of 4 values a line, seeded: 4 times of 4 lines with a blank
// line after each time, its line ends `eol`, its last line end left out when
// `final_eol` is false.
std::string twenty_lines(const std::string& eol, bool final_eol = true) {
  std::mt19937 random(20);
  std::uniform_int_distribution<int> digits(0, 99999);
  std::string text;
  for (int line = 1; line <= 20; ++line) {
    if (line % 5 != 0) {
      for (int v = 0; v < 4; ++v)
        text += (v ? "  " : "") + std::to_string(digits(random) - 50000) + "e-3";
    }
    if (line < 20 || final_eol) text += eol;
  }
  return text;
}

// The offset of column `column` of line `line` (both from 1), lines ending in LF.
std::size_t offset_of(const std::string& text, int line, int column) {
  std::size_t at = 0;
  for (int l = 1; l < line; ++l)
    at = text.find('\n', at) + 1;
  return at + static_cast<std::size_t>(column) - 1;
}

// `text` with the value at line, column replaced by `value`.
std::string with_value(std::string text, int line, int column, const std::string& value) {
  const std::size_t at = offset_of(text, line, column);
  return text.replace(at, text.find_first_of(" \n", at) - at, value);
}

// The plain reading the pieces must agree with: every run of characters above
// the blank, its line (a line ends at LF, CR or CR LF) and column, read by
// strtod, up to the first Ctrl-Z; stopping at the first token that is neither
// `missing` nor a number of plain decimal form.
struct PlainValue {
  double value;
  int line, column;
  bool missing;
};
struct PlainReading {
  std::vector<PlainValue> values;
  bool bad = false;
  int bad_line = 0, bad_column = 0;
};
PlainReading plain_reading(const std::string& text, const std::string& missing) {
  PlainReading r;
  int line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == 26) break;
    if (c == '\n' || c == '\r') {
      i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      ++line;
      line_start = i;
      continue;
    }
    if (static_cast<unsigned char>(c) <= 32) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && static_cast<unsigned char>(text[end]) > 32)
      ++end;
    const std::string token = text.substr(i, end - i);
    const int column = static_cast<int>(i - line_start) + 1;
    if (token == missing) {
      r.values.push_back({NAN, line, column, true});
    } else {
      char* stop = nullptr;
      const double v = std::strtod(token.c_str(), &stop);
      if (*stop != '\0' || token.find_first_of("xXnNiI") != std::string::npos) {
        r.bad = true;
        r.bad_line = line;
        r.bad_column = column;
        return r;
      }
      r.values.push_back({v, line, column, false});
    }
    i = end;
  }
  return r;
}

TEST(LinePieces, StartLinesAndNeverCutACrLf) {
  // "1 22\r\n..." puts the middle of 11 characters between its CR and LF.
  const std::string texts[] = {twenty_lines("\n"), twenty_lines("\r\n"), twenty_lines("\r"),
                               twenty_lines("\n", false), "1 22\r\n3 4\r\n", "1 2 3 4 5 6",
                               "", "\n\n\n"};
  for (const std::string& text : texts) {
    for (int count = 1; count <= 12; ++count) {
      SCOPED_TRACE(testing::Message() << "count " << count << " text " << text.substr(0, 20));
      const std::vector<std::size_t> starts = line_pieces(text, count);
      ASSERT_GE(starts.size(), 2u);
      EXPECT_LE(starts.size() - 1, static_cast<std::size_t>(count));
      EXPECT_EQ(starts.front(), 0u);
      EXPECT_EQ(starts.back(), text.size());
      for (std::size_t k = 1; k + 1 < starts.size(); ++k) {
        const std::size_t s = starts[k];
        EXPECT_GT(s, starts[k - 1]);
        EXPECT_TRUE(text[s - 1] == '\n' || (text[s - 1] == '\r' && text[s] != '\n'));
      }
    }
  }
  // A piece boundary that falls on a line start stays there: 20 lines of
  // "1 2\n" are 80 characters, cut in 5 at every 16th, each a line start.
  std::string even;
  for (int line = 0; line < 20; ++line)
    even += "1 2\n";
  EXPECT_EQ(line_pieces(even, 5), (std::vector<std::size_t>{0, 16, 32, 48, 64, 80}));
}

TEST(DataMatrixValues, PiecesReadAsOneReadingFromTheStart) {
  const std::string lf = twenty_lines("\n");
  // Line 8 (in the second of 5 pieces) and line 14 (in the fourth) hold bad
  // values: the first in the file's order is named.
  const std::string two_faults = with_value(with_value(lf, 14, 1, "7,5"), 8, 1, "x8");
  // A Ctrl-Z on line 9 ends the text before line 14's bad value.
  std::string ended = with_value(lf, 14, 1, "7,5");
  ended.insert(offset_of(ended, 9, 1), "\x1a");
  const std::string missing = with_value(with_value(with_value(lf, 2, 1, "NA"), 12, 1, "NA"),
                                         19, 1, "NA");
  struct Case {
    const char* name;
    std::string text;
    std::string missing;
  };
  const std::vector<std::size_t> starts = line_pieces(two_faults, 5);
  auto piece_of = [&](std::size_t at) {
    return std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1;
  };
  ASSERT_EQ(piece_of(offset_of(two_faults, 8, 1)), 1);
  ASSERT_EQ(piece_of(offset_of(two_faults, 14, 1)), 3);
  const Case cases[] = {
      {"LF line ends", lf, ""},
      {"CR LF line ends", twenty_lines("\r\n"), ""},
      {"CR line ends", twenty_lines("\r"), ""},
      {"no final line end", twenty_lines("\n", false), ""},
      {"bad values in the second and fourth pieces", two_faults, ""},
      {"a Ctrl-Z before a bad value", ended, ""},
      {"the missing token", missing, "NA"},
      {"a bad value on the first line", with_value(lf, 1, 1, "--1"), ""},
      {"a bad value on the last line", with_value(lf, 19, 1, "1e5e"), ""},
  };
  for (const Case& c : cases) {
    const PlainReading plain = plain_reading(c.text, c.missing);
    const DataMatrixValues one = read_data_matrix_values(c.text, c.missing, 1);
    for (int pieces = 1; pieces <= 7; ++pieces) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << pieces << " pieces");
      const DataMatrixValues read = read_data_matrix_values(c.text, c.missing, pieces);
      ASSERT_EQ(read.values.size(), plain.values.size());
      std::size_t missing_count = 0;
      for (std::size_t k = 0; k < plain.values.size(); ++k) {
        const PlainValue& v = plain.values[k];
        if (v.missing) {
          ++missing_count;
          EXPECT_TRUE(std::isnan(read.values[k]));
        } else {
          EXPECT_EQ(std::memcmp(&read.values[k], &v.value, sizeof(double)), 0) << k;
        }
        const TextPlace at = read.place_of(k, c.text);
        EXPECT_EQ(at.line, v.line) << k;
        EXPECT_EQ(at.column, v.column) << k;
      }
      EXPECT_EQ(read.missing, missing_count);
      EXPECT_EQ(read.has_bad_value, plain.bad);
      if (plain.bad) {
        EXPECT_EQ(read.bad_place.line, plain.bad_line);
        EXPECT_EQ(read.bad_place.column, plain.bad_column);
        EXPECT_EQ(read.bad_kind, DataMatrixScan::BadValue::NOT_A_NUMBER);
        EXPECT_EQ(read.bad_text, one.bad_text);
      }
      // The lines the shape and the fit are judged from.
      ASSERT_EQ(read.lines.size(), one.lines.size());
      for (std::size_t l = 0; l < one.lines.size(); ++l) {
        EXPECT_EQ(read.lines[l].number, one.lines[l].number);
        EXPECT_EQ(read.lines[l].first, one.lines[l].first);
        EXPECT_EQ(read.lines[l].count, one.lines[l].count);
        EXPECT_EQ(read.lines[l].text_start, one.lines[l].text_start);
      }
    }
  }
  // The named faults, by hand: line 8 (its value "x8"); line 14's "7,5" after
  // the Ctrl-Z is never reached, and the reading holds the 7 lines before it
  // with 4 values each, but for the blank line 5: 28 values.
  const DataMatrixValues faults = read_data_matrix_values(two_faults, "", 5);
  EXPECT_EQ(faults.bad_place.line, 8);
  EXPECT_EQ(faults.bad_place.column, 1);
  EXPECT_EQ(faults.bad_text, "x8");
  const DataMatrixValues ctrl_z = read_data_matrix_values(ended, "", 5);
  EXPECT_FALSE(ctrl_z.has_bad_value);
  EXPECT_EQ(ctrl_z.values.size(), 28u);
}

TEST(DataMatrixValues, PiecesJudgeNumbersBeyondTheRealsAsOneReadingDoes) {
  // A value beyond the reals' range, and one below their smallest magnitude,
  // each in the third of 5 pieces, with a word in the fifth.
  const std::string lf = with_value(twenty_lines("\n"), 19, 1, "word");
  struct Case {
    std::string value;
    DataMatrixScan::BadValue kind;
  };
  const Case cases[] = {{"1e999", DataMatrixScan::BadValue::OUT_OF_RANGE},
                        {"-1e-400", DataMatrixScan::BadValue::TOO_SMALL},
                        {std::string(5000, '1'), DataMatrixScan::BadValue::TOO_LONG}};
  for (const Case& c : cases) {
    const std::string& value = c.value;
    SCOPED_TRACE(value.substr(0, 10));
    const DataMatrixValues read = read_data_matrix_values(with_value(lf, 12, 1, value), "", 5);
    EXPECT_TRUE(read.has_bad_value);
    EXPECT_EQ(read.bad_kind, c.kind);
    EXPECT_EQ(read.bad_place.line, 12);
    EXPECT_EQ(read.bad_text, value.substr(0, 40));
  }
  // Zeros in every spelling are zeros.
  const DataMatrixValues zeros = read_data_matrix_values("0 -0.0 0e-999 +000.000E7 .0\n", "", 1);
  EXPECT_FALSE(zeros.has_bad_value);
  ASSERT_EQ(zeros.values.size(), 5u);
  for (double zero : zeros.values)
    EXPECT_EQ(zero, 0.0);
}

TEST(DataMatrixValues, PiecesFitALatticeAsOneReadingDoes) {
  // 16 lines of 4 values (4 times of 4 rows): 64 values. The fit of each
  // shape, with the place of the first value not read, is that of the
  // older scan of the batch checks.
  const std::string lf = twenty_lines("\n");
  struct Shape {
    int rows, columns, times;
    LatticeFit::Kind kind;
  };
  const Shape shapes[] = {{4, 4, 4, LatticeFit::EXACT},   {4, 4, 5, LatticeFit::TOO_FEW},
                          {4, 4, 3, LatticeFit::SURPLUS}, {4, 3, 4, LatticeFit::SKIPPED},
                          {2, 6, 4, LatticeFit::SKIPPED}, {1, 64, 1, LatticeFit::EXACT}};
  const DataMatrixScan scan = scan_data_matrix(lf);
  for (int pieces : {1, 3, 5}) {
    const DataMatrixValues read = read_data_matrix_values(lf, "", pieces);
    for (const Shape& s : shapes) {
      SCOPED_TRACE(testing::Message() << pieces << " pieces, " << s.rows << " x " << s.columns
                                      << " x " << s.times);
      const LatticeFit fit = fit_lattice(read, lf, s.rows, s.columns, s.times);
      const LatticeFit expected = fit_lattice(scan, s.rows, s.columns, s.times);
      EXPECT_EQ(fit.kind, s.kind);
      EXPECT_EQ(fit.kind, expected.kind);
      EXPECT_EQ(fit.at.line, expected.at.line);
      EXPECT_EQ(fit.at.column, expected.at.column);
      EXPECT_EQ(fit.time, expected.time);
      EXPECT_EQ(fit.row, expected.row);
    }
    const auto layout = shown_layout(read);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->rows, 4);
    EXPECT_EQ(layout->columns, 4);
    EXPECT_EQ(layout->times, 4);
  }
}

}  // namespace
}  // namespace varnock
