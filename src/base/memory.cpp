#include "base/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace varnock {
namespace {

// The process's virtual size, from /proc/self/statm (0 where unknown).
double virtual_size() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0.0;
  unsigned long pages = 0;
  const int got = std::fscanf(f, "%lu", &pages);
  std::fclose(f);
  return got == 1 ? static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0.0;
}

}  // namespace

double available_memory_bytes() {
  double have = static_cast<double>(sysconf(_SC_AVPHYS_PAGES)) *
                static_cast<double>(sysconf(_SC_PAGESIZE));
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
      have = std::min(have, static_cast<double>(limit.rlim_cur) - virtual_size());
    }
  }
  return std::max(have, 0.0);
}

}  // namespace varnock
