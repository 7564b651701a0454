#include "base/comma_list.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

TEST(CommaList, ItemsAreTrimmedAndEmptyOnesKeepTheirPlace) {
  struct Case {
    const char* list;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"1,0.5,0.25", {"1", "0.5", "0.25"}},
      {" 1 ,\t2 ", {"1", "2"}},
      {"", {""}},
      {"1,,3", {"1", "", "3"}},
      {"1,", {"1", ""}},
      {"word", {"word"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(comma_list(c.list), c.items) << '"' << c.list << '"';
}

}  // namespace
}  // namespace varnock
