#include "base/file_system.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnock {

namespace {

FileIdentity identify(const std::string& given, bool follow_link) {
  FileIdentity id;
  struct stat st {};
  const std::string name = follow_link ? resolved_link(given) : given;
  if ((follow_link ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st)) == 0) {
    id.known = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return id;
  }
  // Not there (yet): the directory it would be made in, and its entry there.
  std::string path = name;
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path.substr(0, slash);
  id.entry = slash == std::string::npos ? path : path.substr(slash + 1);
  if (id.entry.empty() || ::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return FileIdentity{};
  }
  id.known = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  return id;
}

}  // namespace

std::string resolved_link(const std::string& name) {
  std::string path = name;
  // The system's own limit of links followed in one name.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char text[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), text, sizeof text - 1);
    if (n <= 0) return path;
    std::string target(text, static_cast<std::size_t>(n));
    if (target[0] != '/') {
      // Relative to the directory that holds the link.
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  return path;
}

FileIdentity identify_file(const std::string& name) {
  return identify(name, true);
}

FileIdentity identify_entry(const std::string& name) {
  return identify(name, false);
}

bool same_file(const std::string& a, const std::string& b) {
  return identify_file(a) == identify_file(b);
}

int open_regular_file(const std::string& name) {
  // Not blocking: a FIFO put in the file's place must not hold the program up
  // before it is refused.
  const int fd =
      ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : ESPIPE;
    ::close(fd);
    errno = error;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

LockOutcome lock_exclusively(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return LockOutcome::TAKEN;
  return errno == EWOULDBLOCK ? LockOutcome::HELD_BY_ANOTHER : LockOutcome::NOT_AVAILABLE;
}

namespace {

// The private directory and its files, as zero-terminated paths prepared when
// it is made, so that removing them needs no allocation (a signal handler may).
constexpr std::size_t MAX_PRIVATE_FILES = 4;
char g_private_directory[PATH_MAX] = "";
char g_private_files[MAX_PRIVATE_FILES][PATH_MAX] = {};

}  // namespace

std::string make_private_directory(std::initializer_list<const char*> files) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
  while (pattern.size() > 1 && pattern.back() == '/')
    pattern.pop_back();
  pattern += "/varnock-XXXXXX";
  if (pattern.size() + 16 >= PATH_MAX || files.size() > MAX_PRIVATE_FILES) {
    errno = ENAMETOOLONG;
    return "";
  }
  if (::mkdtemp(pattern.data()) == nullptr) return "";
  std::size_t i = 0;
  for (const char* file : files) {
    const std::string path = pattern + "/" + file;
    if (path.size() >= PATH_MAX) continue;
    std::memcpy(g_private_files[i++], path.c_str(), path.size() + 1);
  }
  std::memcpy(g_private_directory, pattern.c_str(), pattern.size() + 1);
  return pattern;
}

void remove_private_directory() noexcept {
  if (g_private_directory[0] == '\0') return;
  for (char* file : g_private_files) {
    if (file[0] != '\0') ::unlink(file);
    file[0] = '\0';
  }
  ::rmdir(g_private_directory);
  g_private_directory[0] = '\0';
}

void open_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open takes the lowest free number: this one.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

std::string current_directory() {
  char path[PATH_MAX];
  return ::getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string(".");
}

}  // namespace varnock
