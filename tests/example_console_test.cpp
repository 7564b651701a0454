// The shipped example: the generator makes the checked-in data file again, and
// the scripted session of the README runs through a whole run on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

const std::string EXAMPLES = std::string(VARNOCK_SOURCE_DIR) + "/examples/";

TEST(Example, GeneratorMakesTheShippedDataFile) {
  TempDir dir;
  std::string command = "python3 " + EXAMPLES + "make_example_data.py made.dat";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(read_file("made.dat"), read_file(EXAMPLES + "severity.dat"));
}

TEST(Example, ScriptedSessionRunsAWholeRun) {
  TempDir dir;
  write_file("severity.dat", read_file(EXAMPLES + "severity.dat"));
  RunResult r = run_program_in(dir.path(), read_file(EXAMPLES + "session.txt"));
  ASSERT_EQ(r.status, 0) << r.errors;
  std::string results = read_file("severity.out");
  EXPECT_NE(results.find("Transformation used: logistic        (Asymptote =   80)\n"),
            std::string::npos);
  EXPECT_NE(results.find("    SPATIAL AUTOCORRELATION COEFFICIENTS FOR TIME =  9\n"),
            std::string::npos);
  EXPECT_EQ(results.back(), '\n');
}

}  // namespace
}  // namespace varnock::testing
