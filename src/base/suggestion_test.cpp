#include "base/suggestion.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

TEST(Suggestion, EditDistanceCountsEditsAndSwapsIgnoringCase) {
  struct Case {
    const char* a;
    const char* b;
    int distance;
  };
  const Case cases[] = {
      {"", "", 0},          {"rook", "rook", 0},       {"Rook", "rook", 0},
      {"rok", "rook", 1},   {"rnu", "run", 1},         {"--patern", "--pattern", 1},
      {"queen", "qeeun", 2}, {"square", "sqaure", 1},  {"", "abc", 3},
      {"logit", "log", 2},  {"hexagon", "besag", 4},   {"kitten", "sitting", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(edit_distance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

TEST(Suggestion, NearestOnlyWhenNearEnough) {
  const std::vector<std::string> transforms = {"none",   "logistic", "monomolecular", "arcsine",
                                               "log",    "square",   "sqrt"};
  EXPECT_EQ(nearest("sqaure", transforms), "square");
  EXPECT_EQ(nearest("LOGISTC", transforms), "logistic");
  EXPECT_EQ(nearest("logit", transforms), "") << "2 edits in 5 characters is a guess";
  EXPECT_EQ(nearest("", transforms), "");
  EXPECT_EQ(did_you_mean("arcsin", transforms), "; did you mean arcsine?");
  EXPECT_EQ(did_you_mean("hexagon", transforms), "");
  EXPECT_TRUE(same_ignoring_case("BiNaRy", "binary"));
  EXPECT_FALSE(same_ignoring_case("binary", "binar"));
}

}  // namespace
}  // namespace varnock
