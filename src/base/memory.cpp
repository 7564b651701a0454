#include "base/memory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "base/parallel.h"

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

void populate_pages(void* data, std::size_t bytes, int threads) {
#ifdef MADV_POPULATE_WRITE
  // Worth a thread from 1 MiB a part.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::size_t parts = std::clamp<std::size_t>(bytes >> 20, 1, std::max(threads, 1));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes) & ~(page - 1);
  if (last <= first) return;
  const std::uintptr_t pages = (last - first) / page;
  auto populate = [&](std::size_t k) {
    const std::uintptr_t from = first + pages * k / parts * page;
    const std::uintptr_t to = first + pages * (k + 1) / parts * page;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  };
  on_threads(static_cast<int>(parts), [&](int k) { populate(static_cast<std::size_t>(k)); });
#else
  (void)data;
  (void)bytes;
  (void)threads;
#endif
}

}  // namespace varnock
