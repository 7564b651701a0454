#include "helpers/script_console.h"

namespace varnock::testing {

bool ScriptedConsole::read_line(std::string& line) {
  if (pos_ >= input_.size()) return false;
  std::size_t end = input_.find('\n', pos_);
  if (end == std::string::npos) end = input_.size();
  line = input_.substr(pos_, end - pos_);
  pos_ = end + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool ScriptedConsole::read_key(char& key) {
  std::string line;
  if (!read_line(line)) return false;
  key = key_of_line(line);
  return true;
}

}  // namespace varnock::testing
