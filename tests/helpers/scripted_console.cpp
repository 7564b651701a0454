#include "helpers/scripted_console.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "run/initialize.h"
#include "run/reconcile.h"

namespace varnock::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "varnock-test-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  if (made == nullptr) std::abort();
  path_ = made;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ProgramTest::ProgramTest() : program(std::make_unique<Program>(console)), p(*program) {
  INITIALIZE(p);
  p.FILOUT.bind_file("results.txt");
  p.FILOUT.rewrite();
  p.OUT.bind_console(&console);
  p.OUT.rewrite();
  p.TEMP_FILE1.bind("Temp1");
  p.TEMP_FILE2.bind("Temp2");
  p.FIRST_TIME = true;
}

ProgramTest::~ProgramTest() = default;

void ProgramTest::derive() {
  derive_run_values(p);
}

std::string ProgramTest::results() {
  return read_file("results.txt");
}

}  // namespace varnock::testing
