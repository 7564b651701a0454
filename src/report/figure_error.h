// The failure of writing a figure: a directory or a file that cannot be made
// or written, or the figures module that cannot be loaded.
#pragma once

#include <stdexcept>
#include <string>

namespace varnock {

class FigureError : public std::runtime_error {
 public:
  explicit FigureError(const std::string& what, bool in_use = false)
      : std::runtime_error(what), in_use_(in_use) {}
  // Another run holds the lock of a figure file.
  bool in_use() const { return in_use_; }

 private:
  bool in_use_;
};

}  // namespace varnock
