#include "data/lattice_series.h"

#include <limits>
#include <stdexcept>

namespace varnock {

LatticeSeries::LatticeSeries(int rows, int columns, int times, ValueType type)
    : rows_(rows), columns_(columns), times_(times), type_(type) {
  if (rows < 1 || columns < 1 || times < 1) {
    throw std::invalid_argument("a lattice series needs at least one row, column and time");
  }
  const std::size_t max = std::numeric_limits<std::size_t>::max();
  const auto r = static_cast<std::size_t>(rows);
  const auto c = static_cast<std::size_t>(columns);
  const auto t = static_cast<std::size_t>(times);
  if (r > max / c || r * c > max / t || r * c * t > max / sizeof(double)) {
    throw std::length_error("lattice series too large to address");
  }
  cells_per_time_ = r * c;
  if (type == ValueType::BINARY64) {
    f64_.assign(size(), 0.0);
  } else {
    f32_.assign(size(), 0.0f);
  }
}

LatticeSeries::LatticeSeries(int rows, int columns, int times, std::vector<double>&& values)
    : rows_(rows), columns_(columns), times_(times), type_(ValueType::BINARY64) {
  if (rows < 1 || columns < 1 || times < 1) {
    throw std::invalid_argument("a lattice series needs at least one row, column and time");
  }
  cells_per_time_ = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  if (values.size() != size()) throw std::invalid_argument("a lattice series of the wrong size");
  f64_ = std::move(values);
}

void LatticeSeries::set_value_at(std::size_t i, double v) {
  if (type_ == ValueType::BINARY64) {
    f64_[i] = v;
  } else {
    f32_[i] = static_cast<float>(v);
  }
  if (!present_.empty() && present_[i] == 0) {
    present_[i] = 1;
    --missing_;
  }
}

void LatticeSeries::set_missing_at(std::size_t i) {
  if (present_.empty()) {
    present_.assign(size(), 1);
  }
  if (present_[i] != 0) {
    present_[i] = 0;
    ++missing_;
  }
  if (type_ == ValueType::BINARY64) {
    f64_[i] = std::numeric_limits<double>::quiet_NaN();
  } else {
    f32_[i] = std::numeric_limits<float>::quiet_NaN();
  }
}

std::size_t LatticeSeries::present_count(int time) const {
  const std::uint8_t* flags = present_time(time);
  if (flags == nullptr) {
    return cells_per_time_;
  }
  std::size_t n = 0;
  for (std::size_t i = 0; i < cells_per_time_; ++i) {
    n += flags[i];
  }
  return n;
}

const double* LatticeSeries::binary64_time(int time) const {
  return f64_.empty() ? nullptr : f64_.data() + static_cast<std::size_t>(time - 1) * cells_per_time_;
}
double* LatticeSeries::binary64_time(int time) {
  return f64_.empty() ? nullptr : f64_.data() + static_cast<std::size_t>(time - 1) * cells_per_time_;
}
const float* LatticeSeries::binary32_time(int time) const {
  return f32_.empty() ? nullptr : f32_.data() + static_cast<std::size_t>(time - 1) * cells_per_time_;
}
float* LatticeSeries::binary32_time(int time) {
  return f32_.empty() ? nullptr : f32_.data() + static_cast<std::size_t>(time - 1) * cells_per_time_;
}
const std::uint8_t* LatticeSeries::present_time(int time) const {
  return present_.empty() ? nullptr
                          : present_.data() + static_cast<std::size_t>(time - 1) * cells_per_time_;
}

}  // namespace varnock
