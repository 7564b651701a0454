#include "data/scratch_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "base/file_system.h"
#include "base/runtime_error.h"
#include "data/lattice.h"

namespace varnock {

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

bool ScratchFile::lock() {
  if (lock_fd_ >= 0) return true;
  const int fd = open_regular_file(name_);
  if (fd < 0) return true;
  if (lock_exclusively(fd) == LockOutcome::HELD_BY_ANOTHER) {
    ::close(fd);
    return false;
  }
  lock_fd_ = fd;
  return true;
}

void ScratchFile::rewrite() {
  close();
  // Opened without truncating and made empty only once it is known to be a
  // regular file of its own.
  fd_ = open_regular_file(name_);
  if (fd_ < 0) run_time_error(errno, "in creating the scratch file \"" + name_ + "\"");
  if (::ftruncate(fd_, 0) != 0) {
    run_time_error(errno, "in creating the scratch file \"" + name_ + "\"");
  }
  record_ = 0;
}

void ScratchFile::write(const SPACE& lattice) {
  unsigned char record[RECORD_SIZE];
  unsigned char* out = record;
  for (int i = 0; i < RMAX; ++i) {
    for (int j = 0; j < ROW_LENGTH; ++j, out += REAL::FILE_BYTES)
      lattice.cell[i][j].encode(out);
  }
  // A write that takes only part of the record is continued: on a full disk
  // the next part fails with the system's number.
  off_t at = static_cast<off_t>(record_) * RECORD_SIZE;
  const unsigned char* from = record;
  std::size_t left = RECORD_SIZE;
  while (left > 0) {
    const ssize_t n = ::pwrite(fd_, from, left, at);
    if (n < 0 && errno == EINTR) continue;
    // A write that makes no progress has found no room.
    if (n <= 0)
      run_time_error(n < 0 ? errno : ENOSPC, "in writing the scratch file \"" + name_ + "\"");
    from += n;
    left -= static_cast<std::size_t>(n);
    at += n;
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
