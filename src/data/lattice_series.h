// The lattice series: every input becomes one of these, and every analysis,
// the permutation tests and the figures read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnock {

// The value of every cell of a ROWS x COLUMNS lattice at each of TIMES sample
// times, and which cells are present. The sizes are run-time values, each at
// least 1. Rows and columns are numbered from 1 (row 1 is the top row of a
// raster, the first line of a block of the data matrix file), times from 1.
//
// Storage: the values of one time row after row, the times one after
// another, so index(t, r, c) = ((t - 1) * rows + (r - 1)) * columns + (c - 1)
// and the values of one time are contiguous. Values keep the input's own type:
// binary64, or binary32 for a raster held as float32 (half the memory of a
// large raster). Every binary32 value is exactly a binary64 value, and so is
// every value of the compact edition's 6-byte real.
//
// Present cells: all are present until a cell is marked missing; the mask is
// allocated only then, so a series without missing cells costs its values
// alone. A missing cell's stored value is a quiet NaN and means nothing.
class LatticeSeries {
 public:
  enum class ValueType { BINARY64, BINARY32 };

  LatticeSeries() = default;
  // Every value 0 and present. Throws std::length_error when the counts
  // overflow a size_t, std::bad_alloc when the values do not fit in memory.
  LatticeSeries(int rows, int columns, int times, ValueType type = ValueType::BINARY64);
  // Binary64 values given in storage order (rows x columns x times of them),
  // every cell present; the vector is taken over, not copied.
  LatticeSeries(int rows, int columns, int times, std::vector<double>&& values);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int times() const { return times_; }
  ValueType value_type() const { return type_; }
  std::size_t cells_per_time() const { return cells_per_time_; }
  std::size_t size() const { return cells_per_time_ * static_cast<std::size_t>(times_); }

  std::size_t index(int time, int row, int column) const {
    return (static_cast<std::size_t>(time - 1) * rows_ + (row - 1)) * columns_ + (column - 1);
  }

  double value(int time, int row, int column) const { return value_at(index(time, row, column)); }
  double value_at(std::size_t i) const {
    return type_ == ValueType::BINARY64 ? f64_[i] : static_cast<double>(f32_[i]);
  }
  // Stores the value and marks the cell present. A binary32 series stores the
  // value rounded to binary32.
  void set_value(int time, int row, int column, double v) { set_value_at(index(time, row, column), v); }
  void set_value_at(std::size_t i, double v);

  bool present(int time, int row, int column) const { return present_at(index(time, row, column)); }
  bool present_at(std::size_t i) const { return present_.empty() || present_[i] != 0; }
  void set_missing(int time, int row, int column) { set_missing_at(index(time, row, column)); }
  void set_missing_at(std::size_t i);

  bool all_present() const { return missing_ == 0; }
  std::size_t missing_count() const { return missing_; }
  // Present cells of one time.
  std::size_t present_count(int time) const;

  // The contiguous values of one time (1-based) in the series' own type:
  // binary64_time is null for a binary32 series and binary32_time for a
  // binary64 one.
  const double* binary64_time(int time) const;
  double* binary64_time(int time);
  const float* binary32_time(int time) const;
  float* binary32_time(int time);
  // The presence flags of one time (1 present, 0 missing), or null while
  // every cell of the series is present.
  const std::uint8_t* present_time(int time) const;

 private:
  int rows_ = 0;
  int columns_ = 0;
  int times_ = 0;
  std::size_t cells_per_time_ = 0;
  ValueType type_ = ValueType::BINARY64;
  std::vector<double> f64_;
  std::vector<float> f32_;
  std::vector<std::uint8_t> present_;  // empty while every cell is present
  std::size_t missing_ = 0;
};

}  // namespace varnock
