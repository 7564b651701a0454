// Test support: file helpers, and a fixture that builds a Program on the
// scripted console in a fresh temporary directory (the current directory
// during the test).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/script_console.h"
#include "helpers/test_files.h"
#include "run/program.h"

namespace varnock::testing {

// A fresh temporary directory that is the current directory while it lives.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// A Program on a ScriptedConsole in a temporary directory, with the edition's
// defaults, FILOUT bound to "results.txt" (created anew), OUT bound to the
// console and open, and the scratch files bound to "Temp1" and "Temp2".
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();
  ~ProgramTest() override;

  // The derived values of a run, as the run driver sets them (steps 5 to 8).
  void derive();
  // The results file as written so far.
  std::string results();

  TempDir dir;
  ScriptedConsole console;
  std::unique_ptr<Program> program;
  Program& p;
};

}  // namespace varnock::testing
