#include "base/output_file.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnock {
namespace {

// Blocks every signal while it lives: a step that changes a file and the
// table the signal handler reads happens whole or not at all for the handler.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string entry_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string kind_phrase(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISSOCK(mode)) return "is a socket";
  if (S_ISBLK(mode)) return "is a block device";
  return "is not a file that can be written";
}

bool fail(OutputProblem& problem, int error) {
  problem.error = error;
  problem.reason = std::strerror(error);
  problem.refused_name = false;
  return false;
}

bool refuse(OutputProblem& problem, mode_t mode) {
  problem.error = S_ISDIR(mode) ? EISDIR : 0;
  problem.reason = kind_phrase(mode);
  problem.refused_name = true;
  return false;
}

// Six random letters and digits for a temporary's name.
std::string random_suffix() {
  static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy source: the clock and the process still make a name that
    // O_EXCL refuses when it is taken.
    const unsigned long seed = static_cast<unsigned long>(::getpid()) * 2654435761u ^
                               static_cast<unsigned long>(std::time(nullptr));
    for (std::size_t i = 0; i < sizeof bytes; ++i)
      bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string suffix;
  for (unsigned char b : bytes)
    suffix += LETTERS[b % (sizeof LETTERS - 1)];
  return suffix;
}

// The table that the exit and signal routines read: the paths are kept as C
// strings so that a signal handler needs no allocation.
constexpr int SLOTS = 64;
struct Slot {
  OutputFile* owner = nullptr;
  char temporary[PATH_MAX] = {};  // "" when no version is in progress
  char path[PATH_MAX] = {};
  volatile sig_atomic_t streaming = 0;
  volatile sig_atomic_t placeholder = 0;  // remove `path` when abandoned
};
Slot g_slots[SLOTS];

void copy_path(char (&to)[PATH_MAX], const std::string& from) {
  const std::size_t n = from.size() < PATH_MAX - 1 ? from.size() : PATH_MAX - 1;
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

}  // namespace

bool plan_output(const std::string& name, OutputTarget& target, OutputProblem& problem) {
  target = OutputTarget{};
  target.name = name;
  problem = OutputProblem{};
  if (name == "-") {
    target.kind = OutputTarget::Kind::STANDARD_OUTPUT;
    target.identity = standard_output_identity();
    return true;
  }
  if (name.empty()) return fail(problem, ENOENT);
  if (name.size() >= PATH_MAX) return fail(problem, ENAMETOOLONG);
  target.path = resolved_link(name);
  struct stat st {};
  if (::stat(target.path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) {
      target.kind = OutputTarget::Kind::REGULAR;
      target.mode = st.st_mode & 07777;
      if (::access(target.path.c_str(), W_OK) != 0) return fail(problem, errno);
    } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
      target.kind = OutputTarget::Kind::IN_PLACE;
      if (::access(target.path.c_str(), W_OK) != 0) return fail(problem, errno);
      target.identity = identify_file(target.path);
      return true;
    } else {
      return refuse(problem, st.st_mode);
    }
  } else if (errno != ENOENT) {
    return fail(problem, errno);
  } else {
    target.kind = OutputTarget::Kind::ABSENT;
  }
  // A new version is made beside the file: its directory must take it.
  const std::string directory = directory_of(target.path);
  struct stat dir {};
  if (::stat(directory.c_str(), &dir) != 0) return fail(problem, errno);
  if (!S_ISDIR(dir.st_mode)) return fail(problem, ENOTDIR);
  if (::access(directory.c_str(), W_OK | X_OK) != 0) {
    if (target.kind == OutputTarget::Kind::ABSENT) return fail(problem, errno);
    target.directory_writable = false;
    target.directory_error = errno;
  }
  if (entry_of(target.path).empty()) return fail(problem, EISDIR);
  target.identity = identify_file(target.path);
  return true;
}

FileIdentity standard_output_identity() {
  FileIdentity id;
  struct stat st {};
  if (::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
    id.known = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  return id;
}

bool same_output(const OutputTarget& a, const OutputTarget& b) {
  using Kind = OutputTarget::Kind;
  if (a.kind == Kind::STANDARD_OUTPUT && b.kind == Kind::STANDARD_OUTPUT) return true;
  // A character device takes any number of writers (/dev/null for two outputs).
  if (a.kind == Kind::IN_PLACE && b.kind == Kind::IN_PLACE) {
    struct stat st {};
    if (::stat(a.path.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) return false;
  }
  return a.identity == b.identity;
}

bool output_writes(const OutputTarget& target, const std::string& name) {
  if (name.empty()) return false;
  return target.identity == identify_file(name) || target.identity == identify_entry(name);
}

OutputFile::OutputFile(OutputTarget target) : target_(std::move(target)) {}

OutputFile::~OutputFile() {
  release();
}

void OutputFile::release() noexcept {
  abandon();
  remove_placeholder();
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
  withdraw();
}

void OutputFile::enrol() {
  if (slot_ >= 0) return;
  for (int i = 0; i < SLOTS; ++i) {
    if (g_slots[i].owner == nullptr) {
      g_slots[i].owner = this;
      g_slots[i].temporary[0] = '\0';
      copy_path(g_slots[i].path, target_.path);
      g_slots[i].streaming = 0;
      g_slots[i].placeholder = 0;
      slot_ = i;
      return;
    }
  }
}

void OutputFile::withdraw() {
  if (slot_ < 0) return;
  g_slots[slot_].temporary[0] = '\0';
  g_slots[slot_].owner = nullptr;
  slot_ = -1;
}

OutputFile::Claim OutputFile::claim(int& error) {
  using Kind = OutputTarget::Kind;
  if (target_.kind == Kind::IN_PLACE || target_.kind == Kind::STANDARD_OUTPUT) return Claim::TAKEN;
  if (lock_fd_ >= 0) return Claim::TAKEN;
  enrol();
  // The lock is on the file now at the path. A file that another program
  // replaces meanwhile is locked again, so that the lock is always on the file
  // the path names; where there is no file yet, an empty one is made to hold it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    bool made = false;
    int fd = ::open(target_.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == EACCES) {
      fd = ::open(target_.path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0 && errno == ENOENT) {
      // Entered in the table at once, so that a signal handler removes it.
      SignalsHeld held;
      fd = ::open(target_.path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST) continue;
      made = fd >= 0;
      if (made && slot_ >= 0) g_slots[slot_].placeholder = 1;
    }
    if (fd < 0) {
      error = errno;
      return Claim::FAILED;
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      error = S_ISDIR(held.st_mode) ? EISDIR : ESPIPE;
      ::close(fd);
      return Claim::FAILED;
    }
    const LockOutcome outcome = lock_exclusively(fd);
    struct stat now {};
    const bool replaced = ::lstat(target_.path.c_str(), &now) != 0 ||
                          now.st_dev != held.st_dev || now.st_ino != held.st_ino;
    if (outcome == LockOutcome::HELD_BY_ANOTHER || replaced) {
      // The file made here is another program's now: not ours to remove.
      if (slot_ >= 0) g_slots[slot_].placeholder = 0;
      ::close(fd);
      if (outcome == LockOutcome::HELD_BY_ANOTHER) return Claim::IN_USE;
      continue;
    }
    lock_fd_ = fd;
    placeholder_ = made;
    if (slot_ >= 0) g_slots[slot_].placeholder = made ? 1 : 0;
    return Claim::TAKEN;
  }
  error = EAGAIN;
  return Claim::FAILED;
}

bool OutputFile::begin(int& error) {
  using Kind = OutputTarget::Kind;
  abandon();
  if (target_.kind == Kind::STANDARD_OUTPUT) {
    fd_ = STDOUT_FILENO;
    return true;
  }
  if (target_.kind == Kind::IN_PLACE) {
    fd_ = ::open(target_.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
      error = errno;
      return false;
    }
    return true;
  }
  enrol();
  const std::string directory = directory_of(target_.path);
  std::string base = entry_of(target_.path);
  // The temporary's name stays within the system's limit of a name.
  if (base.size() > 200) base.resize(200);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = directory + "/." + base + "." + random_suffix();
    const mode_t mode = target_.kind == Kind::REGULAR ? 0600 : 0666;
    // No signal between making the temporary and entering it in the table, so
    // that a signal handler always finds it to remove.
    int fd, open_error;
    {
      SignalsHeld held;
      fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                  mode);
      open_error = errno;
      if (fd >= 0 && slot_ >= 0) copy_path(g_slots[slot_].temporary, temporary);
    }
    if (fd < 0 && open_error == EEXIST) continue;
    if (fd < 0) {
      error = open_error;
      return false;
    }
    // The new version keeps the permissions of the file it replaces.
    if (target_.kind == Kind::REGULAR && ::fchmod(fd, target_.mode) != 0) {
    }
    lock_exclusively(fd);
    fd_ = fd;
    temporary_ = temporary;
    if (slot_ >= 0) g_slots[slot_].streaming = streaming_ ? 1 : 0;
    return true;
  }
  error = EEXIST;
  return false;
}

bool OutputFile::begin_append(int& error) {
  abandon();
  if (target_.kind == OutputTarget::Kind::STANDARD_OUTPUT) {
    fd_ = STDOUT_FILENO;
    return true;
  }
  fd_ = ::open(target_.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) {
    error = errno;
    return false;
  }
  placeholder_ = false;
  if (slot_ >= 0) g_slots[slot_].placeholder = 0;
  return true;
}

bool OutputFile::begin_extension(int& error) {
  if (target_.kind != OutputTarget::Kind::REGULAR) return begin_append(error);
  const int source = ::open(target_.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (source < 0) return begin_append(error);
  bool copied = begin(error);
  char buffer[65536];
  while (copied) {
    const ssize_t n = ::read(source, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) {
      copied = n == 0;
      break;
    }
    copied = write(std::string_view(buffer, static_cast<std::size_t>(n)), error);
  }
  ::close(source);
  if (!copied) abandon();
  return copied;
}

bool OutputFile::begin_rewrite(int& error) {
  abandon();
  if (target_.kind == OutputTarget::Kind::STANDARD_OUTPUT) {
    fd_ = STDOUT_FILENO;
    return true;
  }
  if (target_.kind == OutputTarget::Kind::IN_PLACE) return begin(error);
  // The path was resolved when planned: a link put there since is not followed.
  fd_ = ::open(target_.path.c_str(),
               O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) {
    error = errno;
    return false;
  }
  // Written in place, the file is no longer the empty one that held the lock.
  placeholder_ = false;
  if (slot_ >= 0) g_slots[slot_].placeholder = 0;
  return true;
}

bool OutputFile::write(std::string_view bytes, int& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void OutputFile::truncate(off_t length) {
  if (fd_ >= 0 && ::ftruncate(fd_, length) != 0) {
    // A stream has no length to cut.
  }
}

bool OutputFile::commit(int& error) {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  if (target_.kind == OutputTarget::Kind::STANDARD_OUTPUT) return true;
  if (temporary_.empty()) {
    // In place: closing ends the version.
    if (::close(fd) != 0) {
      error = errno;
      return false;
    }
    return true;
  }
  const std::string temporary = temporary_;
  if (::fsync(fd) != 0 && errno != EINVAL) {
    error = errno;
    ::close(fd);
    fd_ = -1;
    temporary_.clear();
    ::unlink(temporary.c_str());
    if (slot_ >= 0) g_slots[slot_].temporary[0] = '\0';
    return false;
  }
  SignalsHeld held;  // the rename and the table change together
  if (::rename(temporary.c_str(), target_.path.c_str()) != 0) {
    error = errno;
    ::close(fd);
    temporary_.clear();
    ::unlink(temporary.c_str());
    if (slot_ >= 0) g_slots[slot_].temporary[0] = '\0';
    return false;
  }
  temporary_.clear();
  if (slot_ >= 0) {
    g_slots[slot_].temporary[0] = '\0';
    g_slots[slot_].placeholder = 0;
  }
  placeholder_ = false;
  // The lock moves to the file now at the path: the committed version.
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = fd;
  target_.kind = OutputTarget::Kind::REGULAR;
  return true;
}

void OutputFile::abandon() {
  if (fd_ < 0) return;
  if (fd_ != STDOUT_FILENO) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
    if (slot_ >= 0) g_slots[slot_].temporary[0] = '\0';
  }
}

void OutputFile::remove_placeholder() {
  if (!placeholder_) return;
  placeholder_ = false;
  if (slot_ >= 0) g_slots[slot_].placeholder = 0;
  // Only the empty file the claim made, while it still stands at the path.
  struct stat held {}, now {};
  if (lock_fd_ >= 0 && ::fstat(lock_fd_, &held) == 0 && held.st_size == 0 &&
      ::lstat(target_.path.c_str(), &now) == 0 && now.st_ino == held.st_ino &&
      now.st_dev == held.st_dev) {
    ::unlink(target_.path.c_str());
  }
}

void finish_outputs() noexcept {
  for (Slot& slot : g_slots) {
    OutputFile* output = slot.owner;
    if (output == nullptr) continue;
    int error = 0;
    if (slot.streaming != 0 && output->in_progress()) {
      if (!output->commit(error)) {
      }
    }
    output->release();
  }
}

void abandon_outputs() noexcept {
  for (Slot& slot : g_slots) {
    if (slot.owner != nullptr) slot.owner->release();
  }
}

void finish_outputs_from_signal() noexcept {
  for (Slot& slot : g_slots) {
    if (slot.owner == nullptr) continue;
    if (slot.temporary[0] != '\0') {
      if (slot.streaming != 0) {
        if (::rename(slot.temporary, slot.path) == 0) slot.placeholder = 0;
      } else {
        ::unlink(slot.temporary);
      }
      slot.temporary[0] = '\0';
    }
    if (slot.placeholder != 0) ::unlink(slot.path);
    slot.placeholder = 0;
  }
}

}  // namespace varnock
