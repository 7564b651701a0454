// The one path by which the programs write their files: the results file, the
// tidy CSV, the figures, the saved parameters, and any later output.
//
// The steps, in order:
//  1. plan_output(name) says, before anything is touched, where the output
//     goes and whether it can be written there. Callers compare the planned
//     identity with every input, every other output and the scratch files
//     (output_clash, FileIdentity) and refuse a clash.
//  2. OutputFile::claim takes an exclusive lock on the output, held until the
//     OutputFile is destroyed (or the program ends): a second program naming
//     the same file, by any spelling, finds it in use. Only files that are
//     replaced are locked; a FIFO, a device and standard output are streams.
//  3. begin / write / commit write one version of the file: a fresh temporary
//     made with O_CREAT | O_EXCL | O_NOFOLLOW under a random name in the
//     directory of the file it replaces, renamed over that file by commit. A
//     symbolic link to a regular file (or to no file yet) is resolved, so the
//     link stays and its target is replaced. A FIFO, a character device and
//     "-" (standard output) are written in place.
//     begin_rewrite and begin_append write the file itself instead (the
//     results file, whose lines are kept as they are written).
//  4. A version not committed when the program ends is abandoned (its
//     temporary removed; a file the claim made to hold the lock is removed),
//     unless the output is streaming (set_streaming), whose version is
//     committed with what it holds. finish_outputs does that at every exit,
//     finish_outputs_from_signal from a signal handler.
// So a fault, a kill or a full disk leaves each output written through a
// temporary complete or as it was.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

#include "base/file_system.h"

namespace varnock {

struct OutputTarget {
  enum class Kind {
    ABSENT,           // no file yet: made by the first commit
    REGULAR,          // an existing regular file, replaced by each commit
    IN_PLACE,         // a FIFO or a character device: written as it is
    STANDARD_OUTPUT,  // "-": the program's standard output
  };
  Kind kind = Kind::ABSENT;
  std::string name;       // as given
  std::string path;       // the file replaced or made (symbolic links resolved)
  FileIdentity identity;  // of the file, or of where it would be made
  mode_t mode = 0666;     // REGULAR: the permissions the new version keeps
  // Whether a temporary can be made beside the file (its directory can be
  // written): always for ABSENT, and needed for a new version of a REGULAR
  // file, not for writing it in place.
  bool directory_writable = true;
  int directory_error = 0;  // the system's number when it cannot
};

// Why an output cannot be written. `error` is the system's number where there
// is one (0 otherwise); `reason` is one short phrase: "No such file or
// directory", "is a directory", "is a socket", ...
struct OutputProblem {
  int error = 0;
  std::string reason;
  // true when the name itself is refused (a directory, a socket, a block
  // device: input to be corrected), false when the system refuses to write.
  bool refused_name = false;
};

// Plans the output `name` ("-" for standard output); false with `problem`
// when it cannot be written there (for a REGULAR file: when the file itself
// cannot be written; see directory_writable for a new version beside it).
// Touches nothing.
bool plan_output(const std::string& name, OutputTarget& target, OutputProblem& problem);

// The identity of standard output when it is a file (known only then).
FileIdentity standard_output_identity();

// Whether two planned outputs would write one file.
bool same_output(const OutputTarget& a, const OutputTarget& b);

// Whether a planned output would write the file `name` (an input or a
// scratch file), compared by device and inode, and by resolved entry where a
// file does not exist yet. The scratch files are compared as their directory
// entries too, so that a link to them, or a name they would be made under,
// clashes.
bool output_writes(const OutputTarget& target, const std::string& name);

class OutputFile {
 public:
  enum class Claim { TAKEN, IN_USE, FAILED };

  OutputFile() = default;
  explicit OutputFile(OutputTarget target);
  ~OutputFile();  // abandons a version not committed, releases the lock
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const OutputTarget& target() const { return target_; }
  // The name to show in messages: the name as given.
  const std::string& name() const { return target_.name; }

  // Takes the lock (see 2 above); FAILED with the system's number in `error`.
  Claim claim(int& error);
  // A streaming output's version is committed, not abandoned, when the program
  // ends or a signal ends it.
  void set_streaming(bool streaming) { streaming_ = streaming; }

  // Starts a new version (a version in progress is abandoned first). For an
  // ABSENT or REGULAR target the temporary is made beside the file it
  // replaces; IN_PLACE targets are opened for writing (a FIFO waits for its
  // reader); standard output is used as it is. False with the system's number.
  bool begin(int& error);
  // Starts writing at the end of the file as it is (appending: no temporary).
  // False with the system's number.
  bool begin_append(int& error);
  // Appending without touching the file until commit: a new version (as
  // begin) that starts as a copy of the file as it is, written on at its end.
  // A target that is no regular file, or one this program may not read, is
  // appended to in place (begin_append). False with the system's number.
  bool begin_extension(int& error);
  // Starts writing the file itself from its beginning, made empty (a file
  // that keeps every line as it is written, such as the results file: a stop
  // leaves the lines written before it). No temporary; the lock is held as
  // for any version. False with the system's number.
  bool begin_rewrite(int& error);
  // Writes all of `bytes`; false with the system's number (ENOSPC for a write
  // that makes no progress).
  bool write(std::string_view bytes, int& error);
  // The descriptor of the version in progress (-1 when none).
  int fd() const { return fd_; }
  // Shortens the version in progress to `length` bytes (a line that could not
  // be written whole is cut off again). Harmless on a stream.
  void truncate(off_t length);
  // Makes the version the file: closes it and renames the temporary over the
  // target. False with the system's number; the target is then as it was.
  bool commit(int& error);
  // Drops the version in progress; the target stays as it was.
  void abandon();
  bool in_progress() const { return fd_ >= 0; }
  // Abandons a version in progress, removes a file the claim made that no
  // version replaced, and releases the lock. The destructor does this.
  void release() noexcept;

 private:
  void enrol();
  void withdraw();
  void remove_placeholder();

  OutputTarget target_;
  int fd_ = -1;           // the version in progress
  int lock_fd_ = -1;      // holds the lock: the file now at the target's path
  std::string temporary_;  // the version's temporary, "" when none
  bool placeholder_ = false;  // the claim made the (empty) file at the path
  bool streaming_ = false;
  int slot_ = -1;  // in the table that finish_outputs reads
};

// Commits every streaming output's version in progress and abandons every
// other; releases every lock. Called by every way the program ends.
void finish_outputs() noexcept;
// The same with only async-signal-safe calls (rename, unlink).
void finish_outputs_from_signal() noexcept;
// Abandons every output's version in progress, the streaming ones too, and
// releases every lock: for a run that cannot be completed because another
// process of it failed, so that every output stays as it was.
void abandon_outputs() noexcept;

}  // namespace varnock
