#include "data/scratch_records.h"

#include <cassert>

namespace varnock {

const SPACE& ScratchRecords::record(int k) {
  assert(k >= 0 && k < static_cast<int>(lattices_.size()));
  const std::size_t i = static_cast<std::size_t>(k);
  if (!read_[i]) {
    file_.seek(k);
    file_.read(lattices_[i]);
    read_[i] = true;
  }
  return lattices_[i];
}

}  // namespace varnock
