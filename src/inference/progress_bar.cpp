#include "inference/progress_bar.h"

#include <cmath>
#include <string>

namespace varnock {

void ProgressBar::update(long done, long total, double elapsed) {
  if (out_ == nullptr || total <= 0) return;
  // The estimate needs a little history before it is trusted.
  if (!shown_) {
    if (done <= 0 || elapsed < 0.1) return;
    if (elapsed * static_cast<double>(total) / static_cast<double>(done) <= min_seconds_) return;
  } else if (done < total && elapsed - drawn_at_ < 0.1) {
    return;  // a terminal needs no more than ten frames a second
  }
  drawn_at_ = elapsed;
  constexpr int BAR = 30;
  const double share = static_cast<double>(done) / static_cast<double>(total);
  const int filled = static_cast<int>(share * BAR);
  std::string line = "\rPermutations [";
  line.append(static_cast<std::size_t>(filled), '=');
  line.append(static_cast<std::size_t>(BAR - filled), ' ');
  char tail[64];
  const double left =
      done > 0 ? elapsed * static_cast<double>(total - done) / static_cast<double>(done) : 0.0;
  std::snprintf(tail, sizeof tail, "] %3d%%  %ld s left", static_cast<int>(share * 100.0),
                static_cast<long>(std::lround(left)));
  line += tail;
  const int width = static_cast<int>(line.size()) - 1;
  if (width < width_) line.append(static_cast<std::size_t>(width_ - width), ' ');
  width_ = width;
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  shown_ = true;
}

void ProgressBar::finish() {
  if (!shown_) return;
  std::fputs(("\r" + std::string(static_cast<std::size_t>(width_), ' ') + "\r").c_str(), out_);
  std::fflush(out_);
  shown_ = false;
}

}  // namespace varnock
