// Test support for the batch front end: lattice data files, a snapshot of a
// directory, and the CSV check by python3's csv module.
#pragma once

#include <map>
#include <string>

namespace varnock::testing {

// A data matrix file of `rows` x `columns` values at `times` sample times: one
// lattice row per line, a blank line after each time, every value inside
// (10, 70) and varying at every time.
std::string lattice_data(int rows, int columns, int times);

// Every regular file of a directory (not below it) with its contents.
std::map<std::string, std::string> snapshot(const std::string& directory);

// Runs tests/tools/csv_check.py on a results file and a CSV file (paths in
// `directory`); its output, and `agree` set when it found every number agreeing.
std::string check_csv(const std::string& directory, const std::string& results,
                      const std::string& csv, bool& agree);

}  // namespace varnock::testing
