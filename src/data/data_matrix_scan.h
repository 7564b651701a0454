// A look at a data matrix file before a batch run touches anything: where its
// values stand, whether each is a number the program's reals hold, the lattice
// layout it shows, and whether the reading of a run takes every value of it.
// The rules are those of DataMatrixFile: characters 0..32 separate values, a
// line ends at LF, CR or CR LF, Ctrl-Z ends the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnock {

// A value's place: line and column (of its first character), from 1.
struct TextPlace {
  int line = 0;
  int column = 0;
};

struct DataMatrixScan {
  std::vector<TextPlace> values;  // every value, in the order of the file
  // The first value that is not a number, or not one a REAL holds, or longer
  // than the reader of a run takes (DataMatrixFile::TOKEN_LIMIT).
  bool has_bad_value = false;
  bool bad_value_out_of_range = false;  // a number, but beyond the range of REAL
  enum class BadValue {
    NOT_A_NUMBER,
    OUT_OF_RANGE,  // beyond REAL::MAX in magnitude
    TOO_SMALL,     // not 0, but below REAL::MIN_MAGNITUDE: the REAL would hold 0
    TOO_LONG,      // more than 4096 characters
  } bad_kind = BadValue::NOT_A_NUMBER;
  TextPlace bad_place;
  std::string bad_text;
};

DataMatrixScan scan_data_matrix(std::string_view text);

// What is wrong with a value's text that no REAL holds: too long, no number,
// or a number of `magnitude` below the REALs' smallest or above their largest.
DataMatrixScan::BadValue bad_value_kind(bool too_long, bool number, long double magnitude);

struct LatticeLayout {
  int rows = 0;
  int columns = 0;
  int times = 0;
};

// The layout a file shows without doubt: one lattice row per line, every line
// with the same number of values, the times as blocks of equally many lines
// with blank lines between them, each count from 1 to 20. Nothing otherwise.
std::optional<LatticeLayout> shown_layout(const DataMatrixScan& scan);

// The first line whose number of values differs from that of most lines.
struct OddLine {
  int line = 0;    // its number, from 1
  int values = 0;  // the values on it
  int usual = 0;   // the values on most lines
};
std::optional<OddLine> first_odd_line(const DataMatrixScan& scan);

// The lines that hold values, in order: their numbers and how many each holds.
struct ValueLines {
  std::vector<int> line, values;
};
ValueLines value_lines(const DataMatrixScan& scan);
std::optional<OddLine> first_odd_line(const ValueLines& lines);
std::string layout_doubt(const ValueLines& lines);

// Why the file shows no layout (see shown_layout), naming the first line or
// time that differs from the others: "line 7 holds 4 values where most lines
// hold 5"; "the time that begins on line 17 has 14 lines where the others
// have 15"; "it shows 25 lattice rows, more than 20". "" when it shows one.
std::string layout_doubt(const DataMatrixScan& scan);

// How the reading of a run (READ_DATA: `columns` values per lattice row, the
// rest of the row's last line skipped) takes the values of the file.
struct LatticeFit {
  enum Kind {
    EXACT,    // every value read, none left over
    TOO_FEW,  // the file ends before the last value
    SKIPPED,  // a value stands after the last value of a lattice row on its line
    SURPLUS,  // values follow the last value read
  } kind = EXACT;
  TextPlace at;  // SKIPPED, SURPLUS: the first value not read
  int time = 0;  // SKIPPED: the time and lattice row whose line holds it
  int row = 0;
};

LatticeFit fit_lattice(const DataMatrixScan& scan, int rows, int columns, int times);

}  // namespace varnock
