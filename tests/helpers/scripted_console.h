// Test support: a console that reads a scripted input and records every piece
// of output, and a fixture that builds a Program on it in a fresh temporary
// directory (the current directory during the test).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "run/program.h"

namespace varnock::testing {

class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(std::string input = {}) : input_(std::move(input)) {}

  void clear_screen() override { output_ += CLEAR; }
  void cursor_home() override { output_ += HOME; }
  void write(std::string_view text) override { output_ += text; }
  bool read_line(std::string& line) override;
  bool read_key(char& key) override;
  void show_runtime_error(std::string_view report) override { output_ += report; }
  void finish() override {}

  void add_input(std::string_view more) { input_ += more; }
  // Everything written, with "<CLEAR>" and "<HOME>" where the screen was cleared
  // or the cursor homed.
  const std::string& output() const { return output_; }
  void clear_output() { output_.clear(); }

  static constexpr const char* CLEAR = "<CLEAR>";
  static constexpr const char* HOME = "<HOME>";

 private:
  std::string input_;
  std::size_t pos_ = 0;
  std::string output_;
};

// Reads a whole file; "" when it does not exist.
std::string read_file(const std::string& path);
// Writes a whole file.
void write_file(const std::string& path, std::string_view contents);
// Splits text into lines (without their line ends).
std::vector<std::string> split_lines(const std::string& text);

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

  // The derived values of a run, as the run driver sets them (steps 5, 7, 8).
  void derive();
  // The results file as written so far.
  std::string results();

  TempDir dir;
  ScriptedConsole console;
  std::unique_ptr<Program> program;
  Program& p;
};

}  // namespace varnock::testing
