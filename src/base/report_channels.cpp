#include "base/report_channels.h"

#include <cerrno>

#include "base/console.h"
#include "base/runtime_error.h"

namespace varnock {

TextChannel::~TextChannel() {
  if (file_ != nullptr) std::fclose(file_);
}

void TextChannel::bind_file(std::string_view name) {
  name_ = name;
  console_ = nullptr;
}

void TextChannel::bind_console(Console* console) {
  console_ = console;
}

void TextChannel::open_file(const char* mode) {
  close();
  if (console_ != nullptr) {
    open_ = true;
    return;
  }
  file_ = std::fopen(name_.c_str(), mode);
  if (file_ == nullptr) run_time_error(errno, "in opening the file \"" + name_ + "\"");
  open_ = true;
}

void TextChannel::rewrite() {
  open_file("w");
}

void TextChannel::append() {
  if (console_ == nullptr) {
    // Appending needs an existing file: a missing one is "file not found".
    std::FILE* probe = std::fopen(name_.c_str(), "r");
    if (probe == nullptr)
      run_time_error(errno == ENOENT ? 2 : errno, "in opening \"" + name_ + "\"");
    std::fclose(probe);
  }
  open_file("a");
}

void TextChannel::close() {
  if (!open_) return;
  if (mid_line_) write_line();
  open_ = false;
  if (file_ != nullptr) {
    std::FILE* f = file_;
    file_ = nullptr;
    if (std::fclose(f) != 0) run_time_error(errno, "in closing the file \"" + name_ + "\"");
  }
}

void TextChannel::write(std::string_view text) {
  if (!open_ || text.empty()) return;
  mid_line_ = text.back() != '\n';
  if (console_ != nullptr) {
    console_->write(text);
    return;
  }
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
      (!mid_line_ && std::fflush(file_) != 0)) {
    int error = errno;
    std::FILE* f = file_;
    file_ = nullptr;
    open_ = false;
    std::fclose(f);
    run_time_error(error, "in writing to the file \"" + name_ + "\"");
  }
}

void TextChannel::write_line(std::string_view text) {
  std::string line(text);
  line += '\n';
  write(line);
}

}  // namespace varnock
