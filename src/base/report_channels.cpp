#include "base/report_channels.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/console.h"
#include "base/runtime_error.h"

namespace varnock {

TextChannel::~TextChannel() = default;

void TextChannel::bind_file(std::string_view name) {
  // A file still open is ended first, as a rewrite would end it.
  if (output_ != nullptr) close();
  name_ = name;
  console_ = nullptr;
  output_.reset();
}

OutputFile::Claim TextChannel::claim(int& error) {
  if (output_ != nullptr) return OutputFile::Claim::TAKEN;
  OutputTarget target;
  OutputProblem problem;
  if (!plan_output(name_, target, problem)) {
    error = problem.error != 0 ? problem.error : EISDIR;
    return OutputFile::Claim::FAILED;
  }
  existed_ = target.kind != OutputTarget::Kind::ABSENT;
  auto output = std::make_unique<OutputFile>(std::move(target));
  const OutputFile::Claim claim = output->claim(error);
  if (claim == OutputFile::Claim::TAKEN) output_ = std::move(output);
  return claim;
}

void TextChannel::bind_console(Console* console) {
  console_ = console;
}

void TextChannel::open_file(int flags) {
  close();
  line_.clear();
  mid_line_ = false;
  if (console_ != nullptr) {
    open_ = true;
    return;
  }
  int error = 0;
  const OutputFile::Claim claim = this->claim(error);
  if (claim == OutputFile::Claim::IN_USE) error = EBUSY;
  const bool opened = claim == OutputFile::Claim::TAKEN &&
                      ((flags & O_APPEND) != 0 ? (whole_ ? output_->begin_extension(error)
                                                         : output_->begin_append(error))
                       : whole_                ? output_->begin(error)
                                               : output_->begin_rewrite(error));
  if (!opened) run_time_error(error, "in opening the file \"" + name_ + "\"");
  fd_ = output_->fd();
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  complete_ = end > 0 ? end : 0;
  open_ = true;
}

void TextChannel::rewrite() {
  open_file(O_TRUNC);
}

void TextChannel::append() {
  if (console_ == nullptr) {
    // Appending needs an existing file, found without opening it: a file that
    // may be written but not read can be appended to. A missing one is "file
    // not found".
    // The empty file that a claim made to hold the lock is no file to append to.
    struct stat st {};
    const bool found = ::stat(name_.c_str(), &st) == 0;
    const int error = errno;
    if (!found) run_time_error(error == ENOENT ? 2 : error, "in opening \"" + name_ + "\"");
    if (output_ != nullptr && !existed_) run_time_error(2, "in opening \"" + name_ + "\"");
  }
  open_file(O_APPEND);
}

void TextChannel::close() {
  if (!open_) return;
  if (mid_line_) write_line();
  open_ = false;
  if (fd_ >= 0) {
    fd_ = -1;
    int error = 0;
    if (!output_->commit(error)) run_time_error(error, "in closing the file \"" + name_ + "\"");
  }
}

void TextChannel::end_after_fault() {
  if (!whole_ || output_ == nullptr) {
    close();
    return;
  }
  open_ = false;
  fd_ = -1;
  output_->abandon();
}

void TextChannel::write(std::string_view text) {
  if (!open_ || text.empty()) return;
  mid_line_ = text.back() != '\n';
  if (console_ != nullptr) {
    console_->write(text);
    return;
  }
  line_ += text;
  if (text.find('\n') != std::string_view::npos) send_complete_lines();
}

void TextChannel::send_complete_lines() {
  const std::size_t length = line_.rfind('\n') + 1;
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd_, line_.data() + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that makes no progress has found no room.
    if (n <= 0) fail(n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  line_.erase(0, length);
  const off_t now = ::lseek(fd_, 0, SEEK_CUR);
  complete_ = now >= 0 ? now : complete_ + static_cast<off_t>(length);
}

void TextChannel::fail(int error) {
  // The file ends at its last complete line again. A device such as /dev/full
  // has no length to cut (and keeps nothing anyway): that failure is no news.
  output_->truncate(complete_);
  fd_ = -1;
  open_ = false;
  line_.clear();
  run_time_error(error, "in writing to the file \"" + name_ + "\"");
}

void TextChannel::write_line(std::string_view text) {
  std::string line(text);
  line += '\n';
  write(line);
}

}  // namespace varnock
