// The console of a batch run: no dialogue and no pause. What the run writes to
// the console (the pauses' lines, the view-results line) is dropped; every read
// is the Enter key, so each pause returns at once; the run-time error report
// goes to standard error, since standard output may carry the results.
#pragma once

#include "base/console.h"

namespace varnock {

class BatchConsole : public Console {
 public:
  void clear_screen() override {}
  void cursor_home() override {}
  void write(std::string_view) override {}
  // Contract: only the pauses read; they take the Enter key.
  bool read_line(std::string& line) override {
    line.clear();
    return true;
  }
  bool read_key(char& key) override {
    key = ENTER_KEY;
    return true;
  }
  void show_runtime_error(std::string_view report) override;
  // Standard output that cannot take the last lines is a failure.
  void finish() override;
};

}  // namespace varnock
