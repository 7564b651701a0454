#include "inference/progress_bar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace varnock {
namespace {

// What a bar writes, through a memory stream.
class Drawn {
 public:
  Drawn() : out_(open_memstream(&buffer_, &size_)) {}
  ~Drawn() {
    std::fclose(out_);
    std::free(buffer_);
  }
  std::FILE* out() { return out_; }
  std::string text() {
    std::fflush(out_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* out_;
};

// 20 of 100 done after 1 s: 20 %, and 80 more at 20 a second take 4 s.
TEST(ProgressBar, LongWorkShowsShareAndTimeLeft) {
  Drawn drawn;
  ProgressBar bar(drawn.out());
  bar.update(20, 100, 1.0);
  const std::string line = drawn.text();
  EXPECT_EQ(line.front(), '\r');
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find(" 20%"), std::string::npos) << line;
  EXPECT_NE(line.find("4 s left"), std::string::npos) << line;
  bar.finish();
  // Erased: the line ends with a return to its start, after blanks over it.
  const std::string all = drawn.text();
  EXPECT_EQ(all.back(), '\r');
  EXPECT_FALSE(bar.shown());
}

// Half the work in 0.3 s: 0.6 s in all, under a second: nothing is drawn, and
// finishing writes nothing either.
TEST(ProgressBar, ShortWorkDrawsNothing) {
  Drawn drawn;
  ProgressBar bar(drawn.out());
  bar.update(50, 100, 0.3);
  bar.update(100, 100, 0.6);
  bar.finish();
  EXPECT_EQ(drawn.text(), "");
}

}  // namespace
}  // namespace varnock
