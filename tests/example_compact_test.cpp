// The shipped example in the compact edition: its scripted session runs a whole
// run with the edition's defaults, and runs whose partials need determinants
// below the range of the 6-byte real stop as the README says.
#include <gtest/gtest.h>

#include <string>

#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

const std::string EXAMPLES = std::string(VARNOCK_SOURCE_DIR) + "/examples/";

TEST(CompactExample, ScriptedSessionRunsAWholeRun) {
  TempDir dir;
  write_file("severity.dat", read_file(EXAMPLES + "severity.dat"));
  RunResult r = run_program_in(dir.path(), read_file(EXAMPLES + "session_compact.txt"));
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string results = read_file("severity.out");
  EXPECT_NE(results.find("Transformation used: None\n"), std::string::npos);
  EXPECT_NE(results.find("                  SPATIO-TEMPORAL AUTOCORRELATION COEFFICIENTS\n"),
            std::string::npos);
  EXPECT_NE(results.find("                 Z-STATISTICS FOR PARTIAL AUTOCORRELATIONS\n"),
            std::string::npos);
  EXPECT_EQ(results.back(), '\n');
}

// Temporal lag order 3 (the default) at spatial lag orders 5 to 7: the lag
// variables are so highly correlated that a minor's determinant falls below
// the 6-byte real's range and counts as 0; the run stops in the partials, after
// the coefficient tables.
TEST(CompactExample, DeterminantBelowTheRealsRangeStopsThePartials) {
  for (const char* order : {"5", "6", "7"}) {
    SCOPED_TRACE(order);
    TempDir dir;
    write_file("severity.dat", read_file(EXAMPLES + "severity.dat"));
    const std::string answers = std::string("severity.dat\nseverity.out\nO\ny\n6\n") + order +
                                "\nn\n" + std::string(12, '\n') + "n\n";
    RunResult r = run_program_in(dir.path(), answers);
    EXPECT_TRUE(r.status == 200 || r.status == 207) << r.status;
    const std::string results = read_file("severity.out");
    EXPECT_NE(results.find("                 Z-STATISTICS FOR AUTOCORRELATION COEFFICIENTS\n"),
              std::string::npos);
    EXPECT_NE(results.find("                              PARTIAL AUTOCORRELATIONS\n"),
              std::string::npos);
    EXPECT_EQ(results.find("Z-STATISTICS FOR PARTIAL"), std::string::npos);
  }
}

}  // namespace
}  // namespace varnock::testing
