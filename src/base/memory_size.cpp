#include "base/memory_size.h"

#include <limits>
#include <unistd.h>

namespace varnock {

std::size_t physical_memory_bytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return 0;
  const auto p = static_cast<std::size_t>(pages);
  const auto s = static_cast<std::size_t>(page);
  if (p > std::numeric_limits<std::size_t>::max() / s) return std::numeric_limits<std::size_t>::max();
  return p * s;
}

bool fits_in_memory(std::size_t bytes) {
  const std::size_t total = physical_memory_bytes();
  return total == 0 || bytes <= total;
}

}  // namespace varnock
