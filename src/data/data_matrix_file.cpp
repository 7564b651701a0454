/*
 * Delivers real numbers one at a time from a text file, the keyboard or a series already in
 * memory. Binding picks the source, reset starts it, and read_real and skip_line then take turns.
 * For text both go through get, which holds the single pushed-back character, the end-of-file
 * state and the byte limit. A series bypasses all of that and advances next_value_ alone.
 */
#include "data/data_matrix_file.h"

#include <cerrno>
#include <cmath>
#include <sys/stat.h>

#include "base/keyboard.h"
#include "base/number_syntax.h"
#include "base/runtime_error.h"

namespace varnock {
namespace {

constexpr int CTRL_Z = 26;

}  // namespace

DataMatrixFile::~DataMatrixFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void DataMatrixFile::bind(std::string_view name, Keyboard* keyboard) {
  name_ = name;
  keyboard_ = keyboard;
  from_keyboard_ = name_.empty();
}

void DataMatrixFile::bind_series(std::string_view name,
                                 std::shared_ptr<const LatticeSeries> series) {
  name_ = name;
  keyboard_ = nullptr;
  from_keyboard_ = false;
  series_ = std::move(series);
}

void DataMatrixFile::check() {
  if (from_keyboard_ || series_) return;
  struct stat st {};
  // A FIFO is left to the run: opening it would wait for its writer.
  if (::stat(name_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) return;
  std::FILE* file = std::fopen(name_.c_str(), "r");
  if (file == nullptr) {
    run_time_error(errno == ENOENT ? 2 : errno,
                   "in opening the data matrix file \"" + name_ + "\"");
  }
  // A directory opens but cannot be read.
  const bool directory = ::fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode);
  // The finding is kept in a flag so that the file is closed before the error is raised.
  std::fclose(file);
  if (directory) run_time_error(EISDIR, "in reading the data matrix file \"" + name_ + "\"");
}

void DataMatrixFile::reset() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  // -2 means no character is held; -1 cannot serve because get returns it for the end of the file.
  pushed_ = -2;
  at_end_ = false;
  read_ = 0;
  next_value_ = 0;
  // A series restarts through next_value_ alone. The keyboard is not rewound: its next reading
  // continues with the input that follows.
  if (from_keyboard_ || series_) return;
  file_ = std::fopen(name_.c_str(), "r");
  if (file_ == nullptr) {
    run_time_error(errno == ENOENT ? 2 : errno,
                   "in opening the data matrix file \"" + name_ + "\"");
  }
  // A directory opens but cannot be read: report the system's error now.
  int c = std::getc(file_);
  if (c == EOF && std::ferror(file_)) {
    run_time_error(errno, "in reading the data matrix file \"" + name_ + "\"");
  }
  // The probing character goes back to the stream, so the first value keeps its first digit and
  // read_ counts it once, in get.
  if (c != EOF) std::ungetc(c, file_);
}

int DataMatrixFile::get() {
  if (pushed_ != -2) {
    int c = pushed_;
    pushed_ = -2;
    return c;
  }
  if (at_end_) return -1;
  int c;
  if (from_keyboard_) {
    c = keyboard_->next_char();
  } else {
    if (++read_ > READ_LIMIT) {
      run_time_error(106,
                     "invalid numeric format: the values are not within the first 64 MiB "
                     "of the data matrix file \"" +
                         name_ + "\"");
    }
    c = getc_unlocked(file_);  // the file is read by this thread alone
    if (c == EOF) {
      if (std::ferror(file_)) {
        run_time_error(errno, "in reading the data matrix file \"" + name_ + "\"");
      }
      c = -1;
    }
  }
  if (c == CTRL_Z || c == -1) {
    // The end is remembered, so later calls return -1 without touching the source again, even if
    // characters follow a Ctrl-Z.
    at_end_ = true;
    return -1;
  }
  return c;
}

void DataMatrixFile::unget(int c) {
  pushed_ = c;
}

long double DataMatrixFile::read_real() {
  if (series_) {
    if (next_value_ >= series_->size())
      run_time_error(106, "invalid numeric format: a value is missing at the end of \"" + name_ + "\"");
    return series_->value_at(next_value_++);
  }
  int c = get();
  while (c >= 0 && c <= 32)
    c = get();
  // A value missing at the end of the file is an invalid numeric format.
  if (c < 0)
    run_time_error(106,
                   "invalid numeric format: a value is missing at the end of the data matrix file");
  std::string token;
  while (c > 32) {
    if (token.size() == TOKEN_LIMIT) {
      run_time_error(106,
                     "invalid numeric format in the data matrix file: a value of more than "
                     "4096 characters");
    }
    token += static_cast<char>(c);
    c = get();
  }
  // The character that ended the number goes back so that skip_line can see it. After the 3 of "1
  // 2 3\n", a swallowed line end would make skip_line discard the whole next line. The end of the
  // file needs no push, since at_end_ repeats it.
  if (c >= 0) unget(c);
  long double value = 0;
  if (!parse_real(token, value)) {
    run_time_error(
        106, "invalid numeric format in the data matrix file: \"" + token.substr(0, 40) + "\"");
  }
  if (std::isinf(value)) run_time_error(205, "floating-point overflow in the data matrix file");
  return value;
}

void DataMatrixFile::skip_line() {
  if (series_) return;
  for (;;) {
    int c = get();
    if (c < 0 || c == '\n') return;
    if (c == '\r') {
      // One more character tells CR LF from a lone CR. Anything but LF belongs to the next line
      // and is put back: in "3\r4" the 4 must survive.
      int next = get();
      if (next != '\n' && next >= 0) unget(next);
      return;
    }
  }
}

}  // namespace varnock
