// The file-system calls that the program's files need beyond opening, reading
// and writing: which file a name stands for, a scratch file opened without
// following links, and the exclusive lock that keeps two programs out of one
// directory's scratch files. Every call keeps to the current directory's
// meaning of a relative name.
#pragma once

#include <initializer_list>
#include <string>
#include <sys/types.h>

namespace varnock {

// The file a name stands for: the file's device and inode when it exists (also
// through a symbolic link or another path); otherwise the device and inode of
// the directory it would be made in and the name's last component, so that two
// spellings of a file still to be made compare equal too. A symbolic link to
// no file stands for the name it would make the file under.
struct FileIdentity {
  bool known = false;  // false when neither the file nor its directory is found
  dev_t device = 0;
  ino_t inode = 0;
  std::string entry;  // "" for an existing file

  friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.known && b.known && a.device == b.device && a.inode == b.inode && a.entry == b.entry;
  }
};

FileIdentity identify_file(const std::string& name);
// The same for the directory entry itself: a symbolic link is not followed, so
// a link is told apart from the file it points to.
FileIdentity identify_entry(const std::string& name);

// The name with every symbolic link of its last component followed, to the
// file it ends at or the name a file would be made under (a link to no file
// yet); the name itself when it is no link.
std::string resolved_link(const std::string& name);

// Whether `a` and `b` name the same file (see FileIdentity).
bool same_file(const std::string& a, const std::string& b);

// Opens `name` for reading and writing, made empty (mode 0666 less the umask)
// when it does not exist, without truncating it and without following a
// symbolic link; the descriptor is closed on exec. Only a regular file is
// opened. Returns the descriptor, or -1 with errno: ELOOP for a symbolic link,
// EISDIR for a directory, ESPIPE for any other file that is not a regular file
// (a FIFO, a device, a socket: records cannot be positioned in it), or the
// system's number of the failed open.
int open_regular_file(const std::string& name);

// Takes an exclusive lock on the open file `fd` without waiting; it lasts until
// every descriptor of that opening is closed.
enum class LockOutcome {
  TAKEN,
  HELD_BY_ANOTHER,  // another opening of the file holds a lock
  NOT_AVAILABLE,    // the file system keeps no locks
};
LockOutcome lock_exclusively(int fd);

// Opens /dev/null onto any of the standard descriptors 0, 1 and 2 that is
// closed, so that no file the program opens later takes its number (and
// receives the report meant for standard output).
void open_standard_descriptors();

// The current directory's absolute name, or "." when it cannot be found.
std::string current_directory();

// Makes a directory of this program's own, mode 0700, under $TMPDIR (or /tmp
// when it is not set), named "varnock-" and six random characters, and returns
// its name ("" with errno when it cannot be made). The files named `files`
// within it and the directory itself are removed when the program ends, by
// any of the routines of runtime_error.h or by a signal that ends it
// (remove_private_directory). One such directory at a time.
std::string make_private_directory(std::initializer_list<const char*> files);
// Removes the directory of make_private_directory and its files, once; safe in
// a signal handler. Does nothing when there is none.
void remove_private_directory() noexcept;

}  // namespace varnock
