// Test support: whole files and lines, and a temporary directory that leaves
// the current directory as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnock::testing {

// Reads a whole file; "" when it does not exist.
std::string read_file(const std::string& path);
// Writes a whole file.
void write_file(const std::string& path, std::string_view contents);
// Splits text into lines (without their line ends).
std::vector<std::string> split_lines(const std::string& text);

// A fresh temporary directory, removed with everything in it at the end. The
// current directory is not changed: a test names its files by file().
class TestDirectory {
 public:
  TestDirectory();
  ~TestDirectory();
  TestDirectory(const TestDirectory&) = delete;
  TestDirectory& operator=(const TestDirectory&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` in the directory.
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

}  // namespace varnock::testing
