// How much memory this process may still take: the smaller of the memory the
// system has available and the room left under the process's address-space
// and data limits.
#pragma once

namespace varnock {

double available_memory_bytes();

}  // namespace varnock
