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
  std::getline(in, line);
  // The fields by the header's names: a CSV of dated times has a date column.
  const std::vector<std::string> header = fields_of(line);
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < header.size(); ++i)
    at[header[i]] = i;
  const char* key_names[] = {"analysis", "time", "temporal_lag", "spatial_lag", "statistic"};
  for (const char* name : key_names)
    if (!at.count(name)) return numbers;
  if (!at.count("value")) return numbers;
  while (std::getline(in, line)) {
    const auto f = fields_of(line);
    if (f.size() != header.size()) continue;
    if (f[at["analysis"]] == "run") {
      if (parameters) (*parameters)[f[at["statistic"]]] = f[at["value"]];
      continue;
    }
    std::string key;
    for (const char* name : key_names)
      key += (key.empty() ? "" : ",") + f[at[name]];
    numbers[key] = std::stod(f[at["value"]]);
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
