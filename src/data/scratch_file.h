// A scratch lattice file: fixed-size binary records of one SPACE each, with no
// header; record k starts at byte k * RECORD_SIZE. Every failure is a run-time
// error with the system's number; reading a record that is not there is 100.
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
  int record_ = 0;
};

}  // namespace varnock
