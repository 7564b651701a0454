// Test support: the numbers of a tidy CSV file, keyed by their place.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace varnock::testing {

// "analysis,time,temporal_lag,spatial_lag,statistic" -> value
using CsvNumbers = std::map<std::string, double>;

// The fields of a CSV line (RFC 4180 quotes) or of a list of numbers.
std::vector<std::string> fields_of(const std::string& line);

// The numbers of a CSV text (its columns found by the header's names), and its
// parameter rows in `parameters`.
CsvNumbers numbers_of(const std::string& csv, std::map<std::string, std::string>* parameters);

std::string read_text(const std::string& path);

}  // namespace varnock::testing
