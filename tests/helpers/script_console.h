// A console that answers from a script and records every piece of output: the
// one scripted console of the tests, the benchmark and the fuzz targets. Every
// answer is one line of the script; a key press is the first character of a
// line (key_of_line).
#pragma once

#include <string>
#include <string_view>

#include "base/console.h"

namespace varnock::testing {

class ScriptedConsole : public Console {
 public:
  // `record`: keep the output (tests); the benchmark and the fuzz targets drop it.
  explicit ScriptedConsole(std::string input = {}, bool record = true)
      : input_(std::move(input)), record_(record) {}

  void clear_screen() override { keep(CLEAR); }
  void cursor_home() override { keep(HOME); }
  void write(std::string_view text) override { keep(text); }
  bool read_line(std::string& line) override;
  bool read_key(char& key) override;
  void show_runtime_error(std::string_view report) override { keep(report); }
  void finish() override {}

  void add_input(std::string_view more) { input_ += more; }
  // Everything written, with "<CLEAR>" and "<HOME>" where the screen was cleared
  // or the cursor homed.
  const std::string& output() const { return output_; }
  void clear_output() { output_.clear(); }

  static constexpr const char* CLEAR = "<CLEAR>";
  static constexpr const char* HOME = "<HOME>";

 private:
  void keep(std::string_view text) {
    if (record_) output_ += text;
  }

  std::string input_;
  std::size_t pos_ = 0;
  bool record_;
  std::string output_;
};

}  // namespace varnock::testing
