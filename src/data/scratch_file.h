// A scratch lattice file: fixed-size binary records of one SPACE each, with no
// header; record k starts at byte k * RECORD_SIZE. Every failure is a run-time
// error with the system's number; reading a record that is not there is 100.
// Only a regular file is used: a symbolic link in the scratch file's place is
// refused (ELOOP), so is a directory (EISDIR) and any other kind of file
// (ESPIPE), and nothing is written through it.
#pragma once

#include <string>
#include <string_view>

namespace varnock {

struct SPACE;

class ScratchFile {
 public:
  ScratchFile() = default;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile();

  void bind(std::string_view name) { name_ = name; }
  const std::string& name() const { return name_; }
  // Takes an exclusive lock on the file, made empty when it does not exist and
  // otherwise left as it is, and holds it until the program ends; the lock
  // keeps a second program out of the same scratch files. False when another
  // program holds it. A file that cannot be opened (a link, a directory, no
  // permission) is not locked: `rewrite` reports it when a run needs the file.
  bool lock();
  // Creates the file anew, empty (an open file is closed first).
  void rewrite();
  void seek(int record) { record_ = record; }
  // Writes or reads the record at the current position and moves past it.
  void write(const SPACE& lattice);
  void read(SPACE& lattice);
  void close();

 private:
  std::string name_;
  int fd_ = -1;
  int lock_fd_ = -1;  // the opening that holds the lock, open to the end
  int record_ = 0;
};

}  // namespace varnock
