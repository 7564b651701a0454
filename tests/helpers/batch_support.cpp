#include "helpers/batch_support.h"

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#include "helpers/scripted_console.h"

namespace varnock::testing {

std::string lattice_data(int rows, int columns, int times) {
  std::string data;
  for (int t = 1; t <= times; ++t) {
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= columns; ++c) {
        const int v = 10 + (r * 7 + c * 3 + t * 5 + r * c * t) % 59;
        data += std::to_string(v) + "." + std::to_string((r + c + t) % 10);
        data += c < columns ? " " : "\n";
      }
    }
    data += "\n";
  }
  return data;
}

std::map<std::string, std::string> snapshot(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.is_regular_file()) {
      files[entry.path().filename().string()] = read_file(entry.path().string());
    }
  }
  return files;
}

std::string check_csv(const std::string& directory, const std::string& results,
                      const std::string& csv, bool& agree) {
  const std::string command = "cd '" + directory +
                              "' && python3 '" VARNOCK_SOURCE_DIR "/tests/tools/csv_check.py' '" +
                              results + "' '" + csv + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  std::size_t got;
  while (pipe != nullptr && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, got);
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  agree = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return output;
}

}  // namespace varnock::testing
