// The address space a probe process has mapped, in bytes (for the probes
// that check a rank's memory).
#pragma once

#include <cstddef>
#include <cstdio>

namespace varnock::testing {

inline std::size_t mapped_bytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (f != nullptr) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<std::size_t>(pages) * 4096;
}

}  // namespace varnock::testing
