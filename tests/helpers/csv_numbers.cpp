#include "helpers/csv_numbers.h"

#include <fstream>
#include <sstream>

namespace varnock::testing {

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> f(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        f.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        f.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      f.emplace_back();
    } else {
      f.back() += c;
    }
  }
  return f;
}

CsvNumbers numbers_of(const std::string& csv, std::map<std::string, std::string>* parameters) {
  CsvNumbers numbers;
  std::stringstream in(csv);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    const auto f = fields_of(line);
    if (f.size() != 7) continue;
    if (f[1] == "run") {
      if (parameters) (*parameters)[f[5]] = f[6];
      continue;
    }
    numbers[f[1] + "," + f[2] + "," + f[3] + "," + f[4] + "," + f[5]] = std::stod(f[6]);
  }
  return numbers;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace varnock::testing
