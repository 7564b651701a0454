// The data matrix file: a text file of real numbers, read from its beginning in
// every run. An empty name reads the values from the keyboard's input instead.
//
// Reading rules: characters 0..32 before a number are skipped across lines; the
// number runs to the next character 0..32; a line ends at LF, CR or CR LF; the
// character 26 (Ctrl-Z) is the end of the file. A value that is not a number, or
// a value missing at the end of the file, is run-time error 106. So is a value of
// more than TOKEN_LIMIT characters, found when its next character is read, and
// a file whose values are not all found within its first READ_LIMIT bytes (an
// endless or a huge file of blanks or of one run of characters): no file costs
// more memory than a value, or more time than the reading of READ_LIMIT bytes.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "data/lattice_series.h"

namespace varnock {

class Keyboard;

class DataMatrixFile {
 public:
  static constexpr std::size_t TOKEN_LIMIT = 4096;
  // 64 MiB: far beyond any file of 20 times of 20 x 20 values.
  static constexpr long long READ_LIMIT = 64LL * 1024 * 1024;

  DataMatrixFile() = default;
  DataMatrixFile(const DataMatrixFile&) = delete;
  DataMatrixFile& operator=(const DataMatrixFile&) = delete;
  ~DataMatrixFile();

  // Binds the name (not opened here); an empty name binds the keyboard.
  void bind(std::string_view name, Keyboard* keyboard);
  // Binds a series read from another input (a table, a raster) under its
  // name: every reading gives its values in the file's order (time by time,
  // row by row, column by column) and a line skip is nothing. The series is
  // complete (no missing cell).
  void bind_series(std::string_view name, std::shared_ptr<const LatticeSeries> series);
  // The name bound; empty for the keyboard.
  const std::string& name() const { return name_; }
  // Opens the bound file to see that it can be read, and closes it again: the
  // failures of `reset`, found as soon as the name is known.
  void check();
  // Opens for reading from the beginning (an open file is closed first).
  void reset();
  // Reads one real number.
  long double read_real();
  // Skips the rest of the current line, up to and including its line end.
  void skip_line();

 private:
  int get();  // next character, -1 at the end of the file
  void unget(int c);

  std::string name_;
  Keyboard* keyboard_ = nullptr;
  std::FILE* file_ = nullptr;
  bool from_keyboard_ = false;
  std::shared_ptr<const LatticeSeries> series_;
  std::size_t next_value_ = 0;  // of series_
  int pushed_ = -2;  // one character of look-ahead, -2 when none
  bool at_end_ = false;
  long long read_ = 0;  // characters read from the file since it was opened
};

}  // namespace varnock
