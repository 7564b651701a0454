#include "data/delimited_text.h"

namespace varnock {
namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

bool line_end(char c) {
  return c == '\n' || c == '\r';
}

}  // namespace

char header_delimiter(std::string_view text) {
  if (text.substr(0, 3) == BYTE_ORDER_MARK) text.remove_prefix(3);
  int commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (line_end(c)) break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

DelimitedReader::DelimitedReader(std::string_view text, char delimiter, std::string name)
    : text_(text), delimiter_(delimiter), name_(std::move(name)) {
  if (text_.substr(0, 3) == BYTE_ORDER_MARK) at_ = 3;
}

bool DelimitedReader::next(DelimitedRecord& record) {
  const std::size_t n = text_.size();
  // Empty lines between records are skipped.
  while (at_ < n && line_end(text_[at_])) {
    if (text_[at_] == '\r' && at_ + 1 < n && text_[at_ + 1] == '\n') ++at_;
    ++at_;
    ++line_;
  }
  if (at_ >= n) return false;
  record.line = line_;
  record.fields.clear();
  for (;;) {
    std::string field;
    if (at_ < n && text_[at_] == '"') {
      const int opened = line_;
      ++at_;
      for (;;) {
        if (at_ >= n) {
          throw InputRefusal{"\"" + name_ + "\", line " + std::to_string(opened) +
                             ": a quoted field is never closed"};
        }
        const char c = text_[at_++];
        if (c == '"') {
          if (at_ < n && text_[at_] == '"') {
            field += '"';
            ++at_;
            continue;
          }
          break;
        }
        if (c == '\n' || (c == '\r' && !(at_ < n && text_[at_] == '\n'))) ++line_;
        field += c;
      }
      if (at_ < n && text_[at_] != delimiter_ && !line_end(text_[at_])) {
        throw InputRefusal{"\"" + name_ + "\", line " + std::to_string(line_) + ", field " +
                           std::to_string(record.fields.size() + 1) +
                           ": text after the closing quote of a quoted field"};
      }
    } else {
      const std::size_t start = at_;
      while (at_ < n && text_[at_] != delimiter_ && !line_end(text_[at_]))
        ++at_;
      field.assign(text_.substr(start, at_ - start));
    }
    record.fields.push_back(std::move(field));
    if (at_ < n && text_[at_] == delimiter_) {
      ++at_;
      continue;
    }
    // The record ends with its line.
    if (at_ < n) {
      if (text_[at_] == '\r' && at_ + 1 < n && text_[at_ + 1] == '\n') ++at_;
      ++at_;
      ++line_;
    }
    return true;
  }
}

std::string_view trimmed_field(std::string_view field) {
  const auto first = field.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = field.find_last_not_of(" \t");
  return field.substr(first, last - first + 1);
}

}  // namespace varnock
