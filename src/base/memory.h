// How much memory this process may still take: the smaller of the memory the
// system has available and the room left under the process's address-space
// and data limits.
#pragma once

#include <cstddef>

namespace varnock {

double available_memory_bytes();

// Has the system map the pages of [data, data + bytes) writable now, in
// parts on up to `threads` threads, so that a large buffer about to be
// filled takes its page faults on every thread instead of on the one that
// fills it. Advice only: nothing changes where the system does not take it.
void populate_pages(void* data, std::size_t bytes, int threads);

}  // namespace varnock
