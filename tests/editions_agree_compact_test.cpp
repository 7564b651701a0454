// The compact edition computes in 6-byte reals; on the same sessions its
// printed values agree with the console edition's to the last printed decimal
// or differ there by at most one unit.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

std::vector<std::string> tokens(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string t; in >> t;)
    out.push_back(t);
  return out;
}

// Decimals of a token written in fixed notation, or -1 when it is not one.
int decimals(const std::string& t) {
  std::size_t point = t.find('.');
  if (point == std::string::npos || point == 0) return -1;
  if (t.find_first_not_of("-0123456789.") != std::string::npos) return -1;
  return static_cast<int>(t.size() - point - 1);
}

struct Case {
  const char* name;
  std::string changes;  // dialogue answers after "y"
};

TEST(EditionsAgree, PrintedValuesDifferByAtMostOneUnitInTheLastDecimal) {
  const std::string data = read_file(std::string(VARNOCK_SOURCE_DIR) + "/examples/severity.dat");
  ASSERT_FALSE(data.empty());
  // Each case sets every parameter whose default differs between the editions.
  const Case cases[] = {
      {"space-time, logistic", "7\n2\ny\n8\n80\ny\n10\n1\nn\n"},
      {"purely spatial, logistic", "7\n0\ny\n8\n80\ny\n10\n1\nn\n"},
      {"space-time, differenced, queen",
       "7\n1\ny\n8\n80\ny\n10\n3\ny\n5\n3\ny\n12\n1\ny\n13\n1\nn\n"},
      {"purely spatial, arcsine, inverse weights",
       "7\n0\ny\n8\n80\ny\n10\n3\ny\n9\n2\ny\n6\n2\nn\n"},
  };
  for (const Case& c : cases) {
    std::string input = "data.txt\nresults.txt\nO\ny\n" + c.changes;
    for (int i = 0; i < 100; ++i)
      input += "n\n";  // every pause, then no other run
    std::string results[2];
    for (int edition = 0; edition < 2; ++edition) {
      TempDir dir;
      write_file("data.txt", data);
      RunResult r = edition == 0 ? run_program_in(dir.path(), input)
                                 : run_program_in(dir.path(), input, 60, VARNOCK_CONSOLE_BINARY);
      ASSERT_EQ(r.status, 0) << c.name << " edition " << edition << "\n" << r.output;
      results[edition] = read_file(dir.path() + "/results.txt");
    }
    std::vector<std::string> compact = tokens(results[0]), console = tokens(results[1]);
    ASSERT_EQ(compact.size(), console.size()) << c.name;
    int numbers = 0;
    for (std::size_t i = 0; i < compact.size(); ++i) {
      int d = decimals(console[i]);
      if (d < 0 || decimals(compact[i]) != d) {
        EXPECT_EQ(compact[i], console[i]) << c.name << " token " << i;
        continue;
      }
      ++numbers;
      double unit = std::pow(10.0, -d);
      EXPECT_LE(std::fabs(std::stod(compact[i]) - std::stod(console[i])), unit * 1.0001)
          << c.name << " token " << i << ": " << compact[i] << " vs " << console[i];
    }
    EXPECT_GT(numbers, 50) << c.name;
  }
}

}  // namespace
}  // namespace varnock::testing
