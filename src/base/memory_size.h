// The memory of the machine, for refusing an input before it is read into a
// lattice that could not be held.
#pragma once

#include <cstddef>

namespace varnock {

// The machine's physical memory in bytes (0 when the system does not say).
std::size_t physical_memory_bytes();

// Whether `bytes` could be held: at most the physical memory, where known.
bool fits_in_memory(std::size_t bytes);

}  // namespace varnock
