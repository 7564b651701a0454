#include "data/scratch_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "data/lattice.h"
#include "base/runtime_error.h"

namespace varnock {

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ScratchFile::rewrite() {
  close();
  fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
  if (fd_ < 0) run_time_error(errno, "in creating the scratch file \"" + name_ + "\"");
  record_ = 0;
}

void ScratchFile::write(const SPACE& lattice) {
  unsigned char record[RECORD_SIZE];
  unsigned char* out = record;
  for (int i = 0; i < RMAX; ++i) {
    for (int j = 0; j < ROW_LENGTH; ++j, out += REAL::FILE_BYTES)
      lattice.cell[i][j].encode(out);
  }
  off_t at = static_cast<off_t>(record_) * RECORD_SIZE;
  ssize_t n = ::pwrite(fd_, record, RECORD_SIZE, at);
  if (n != RECORD_SIZE) {
    run_time_error(n < 0 ? errno : 101, "in writing the scratch file \"" + name_ + "\"");
  }
  ++record_;
}

void ScratchFile::read(SPACE& lattice) {
  unsigned char record[RECORD_SIZE];
  off_t at = static_cast<off_t>(record_) * RECORD_SIZE;
  ssize_t n = ::pread(fd_, record, RECORD_SIZE, at);
  if (n != RECORD_SIZE) {
    run_time_error(n < 0 ? errno : 100, "in reading the scratch file \"" + name_ + "\"");
  }
  const unsigned char* in = record;
  for (int i = 0; i < RMAX; ++i) {
    for (int j = 0; j < ROW_LENGTH; ++j, in += REAL::FILE_BYTES) {
      lattice.cell[i][j] = REAL::decode(in);
    }
  }
  ++record_;
}

void ScratchFile::close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) run_time_error(errno, "in closing the scratch file \"" + name_ + "\"");
}

}  // namespace varnock
