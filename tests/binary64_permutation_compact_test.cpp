// The compact edition's classic runs stop at spatial lag order 7; on the same
// 20 x 20 lattice a run at order 10 goes to the binary64 analysis. Both
// shuffle alike (the same streams, the same moves), and a coefficient's value
// does not depend on the lags beside it, so lags 1 to 7 get the same
// p-values from both runs, under every null.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "helpers/batch_support.h"
#include "helpers/csv_numbers.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

TEST(Binary64PermutationRun, ClassicAndBinary64RunsShuffleAlike) {
  TempDir dir;
  write_file(dir.path() + "/data.txt", lattice_data(20, 20, 5));
  for (const char* null : {"cells", "series", "toroidal"}) {
    SCOPED_TRACE(null);
    std::map<std::string, CsvNumbers> numbers;
    for (const char* lag : {"7", "10"}) {
      const std::string csv = std::string("out") + null + lag + ".csv";
      const RunResult r = run_program_in(
          dir.path(), "", 60, VARNOCK_BINARY,
          {"run", "data.txt", "--results", "res.txt", "--csv", csv, "--spatial-lag", lag,
           "--temporal-lag", "2", "--pattern", "queen", "--permutations", "39", "--null", null});
      ASSERT_EQ(r.status, 0) << r.errors;
      std::map<std::string, std::string> par;
      numbers[lag] = numbers_of(read_text(dir.path() + "/" + csv), &par);
      EXPECT_EQ(par.at("arithmetic"), std::string(lag) == "7" ? "classic" : "binary64");
    }
    int compared = 0;
    for (int k = 1; k <= 2; ++k)
      for (int l = 1; l <= 7; ++l) {
        const std::string at = "space_time,," + std::to_string(k) + "," + std::to_string(l) + ",";
        for (const char* s : {"p_sim", "p_greater", "p_less"}) {
          ASSERT_EQ(numbers["7"].count(at + s), 1u) << at << s;
          EXPECT_EQ(numbers["7"].at(at + s), numbers["10"].at(at + s)) << at << s;
          ++compared;
        }
        EXPECT_NEAR(numbers["7"].at(at + "perm_mean"), numbers["10"].at(at + "perm_mean"), 1e-12);
      }
    EXPECT_EQ(compared, 42);
  }
}

}  // namespace
}  // namespace varnock::testing
