// A one-line progress bar of the permutation tests on a terminal: the share
// done and the time left, redrawn in place. It appears only when the work is
// estimated to take longer than a second, and is erased when the work is done.
#pragma once

#include <cstdio>

namespace varnock {

class ProgressBar {
 public:
  // `out` null: the bar stays silent (standard error is not a terminal).
  explicit ProgressBar(std::FILE* out, double min_seconds = 1.0)
      : out_(out), min_seconds_(min_seconds) {}

  // `done` of `total` units of work after `elapsed` seconds.
  void update(long done, long total, double elapsed);
  // Erases the bar if it was drawn.
  void finish();

  bool shown() const { return shown_; }

 private:
  std::FILE* out_;
  double min_seconds_;
  bool shown_ = false;
  int width_ = 0;        // of the last line drawn
  double drawn_at_ = 0;  // its time
};

}  // namespace varnock
