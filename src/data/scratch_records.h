// The records of a scratch file as an analysis reads them back: each record is
// read from the file once, when it is first asked for, and kept in memory for
// the rest of the analysis.
#pragma once

#include <vector>

#include "data/lattice.h"

namespace varnock {

class ScratchRecords {
 public:
  // Records 0 .. records - 1 of `file`, none read yet.
  ScratchRecords(ScratchFile& file, int records)
      : file_(file),
        lattices_(static_cast<std::size_t>(records)),
        read_(static_cast<std::size_t>(records), false) {}

  // The lattice of record k, read on first use; a failing read is the
  // run-time error of ScratchFile::read.
  const SPACE& record(int k);

 private:
  ScratchFile& file_;
  std::vector<SPACE> lattices_;
  std::vector<bool> read_;
};

}  // namespace varnock
