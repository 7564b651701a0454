#include "base/whole_file.h"

#include <cerrno>
#include <cstdio>

namespace varnock {

bool read_whole_file(const std::string& name, std::string& text, int& error) {
  text.clear();
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) {
    error = errno;
    return false;
  }
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    text.append(buffer, got);
  const bool failed = std::ferror(f) != 0;
  error = errno;
  std::fclose(f);
  return !failed;
}

}  // namespace varnock
