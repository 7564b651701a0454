// The permutation tests of binary64 runs through the built executable: the
// same CSV for any number of threads on a lattice of several row blocks with
// missing cells, the classic rows and tables, and the refusals.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "helpers/batch_support.h"
#include "helpers/csv_numbers.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

// lattice_data with the values of `cells` (0-based indices into the file's
// values) replaced by NA.
std::string with_gaps(int rows, int columns, int times, const std::vector<std::size_t>& cells) {
  const std::string data = lattice_data(rows, columns, times);
  std::string out;
  std::size_t value = 0, i = 0;
  while (i < data.size()) {
    if (data[i] == ' ' || data[i] == '\n') {
      out += data[i++];
      continue;
    }
    const std::size_t end = data.find_first_of(" \n", i);
    out += std::find(cells.begin(), cells.end(), value) != cells.end() ? "NA"
                                                                        : data.substr(i, end - i);
    ++value;
    i = end;
  }
  return out;
}

// The results file without the run summary's thread count.
std::string without_threads(const std::string& results) {
  return std::regex_replace(results, std::regex("; [0-9]+ threads?\\)"), ")");
}

// 70 x 500 x 3 with three missing cells: two row blocks, so 7 threads run
// three permutations at once on two threads each. 1, 2 and 7 threads write
// the same CSV; its p-values are the classic rows (none at spatial lag 0
// under the series null), and the results file has the classic tables.
TEST(Binary64PermutationRun, AnyThreadCountWritesTheSameFiles) {
  TempDir dir;
  write_file(dir.path() + "/data.txt", with_gaps(70, 500, 3, {7, 36000, 104999}));
  std::string first_csv, first_results;
  for (const char* threads : {"1", "2", "7"}) {
    const std::string csv = std::string("out") + threads + ".csv",
                      results = std::string("res") + threads + ".txt";
    const RunResult r = run_program_in(
        dir.path(), "", 120, VARNOCK_BINARY,
        {"run", "data.txt", "--missing", "NA", "--results", results, "--csv", csv,
         "--temporal-lag", "1", "--spatial-lag", "3", "--permutations", "19", "--threads",
         threads, "--run-id", "t"});
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string got = read_text(dir.path() + "/" + csv),
                      report = without_threads(read_text(dir.path() + "/" + results));
    if (first_csv.empty()) {
      first_csv = got;
      first_results = report;
    } else {
      EXPECT_EQ(got, first_csv) << threads << " threads";
      EXPECT_EQ(report, first_results) << threads << " threads";
    }
  }
  std::map<std::string, std::string> par;
  const CsvNumbers numbers = numbers_of(first_csv, &par);
  EXPECT_EQ(par.at("arithmetic"), "binary64");
  EXPECT_EQ(par.at("null_model"), "series");
  EXPECT_EQ(par.at("permutations"), "19");
  EXPECT_EQ(numbers.count("space_time,,1,0,p_sim"), 0u);
  for (const char* s : {"p_sim", "partial_p_sim", "p_holm", "perm_q975"})
    for (int l = 1; l <= 3; ++l)
      EXPECT_EQ(numbers.count("space_time,,1," + std::to_string(l) + "," + s), 1u) << s << l;
  EXPECT_NE(first_results.find("PERMUTATION P-VALUES FOR AUTOCORRELATION COEFFICIENTS"),
            std::string::npos);
  EXPECT_NE(first_results.find("Permutations: 19   seed: 12345   null: series"),
            std::string::npos);
  EXPECT_NE(first_results.find("Global test over the lags"), std::string::npos);
}

// Spatial lags beyond the edition's limit: the permutation tables in blocks
// of columns within 80 characters, each block with its heading, the global
// test under the last; the CSV has the p-value of every lag.
TEST(Binary64PermutationRun, ManyLagsInBlocksOfColumns) {
  TempDir dir;
  write_file(dir.path() + "/data.txt", lattice_data(12, 30, 3));
  const RunResult r = run_program_in(
      dir.path(), "", 60, VARNOCK_BINARY,
      {"run", "data.txt", "--results", "res.txt", "--csv", "out.csv", "--spatial-lag", "20",
       "--temporal-lag", "1", "--permutations", "9", "--run-id", "a"});
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string results = read_text(dir.path() + "/res.txt");
  std::size_t longest = 0;
  for (const std::string& line : split_lines(results))
    longest = std::max(longest, line.size());
  EXPECT_LE(longest, 80u);
  const std::size_t table = results.find("PERMUTATION P-VALUES FOR AUTOCORRELATION COEFFICIENTS");
  ASSERT_NE(table, std::string::npos);
  // Lags 0 to 8, 9 to 17, 18 to 20; the global line after the last block.
  const std::size_t last_block = results.find("\n           18      19      20   \n", table);
  const std::size_t global = results.find("Global test over the lags", table);
  EXPECT_NE(results.find("\n            9      10      11", table), std::string::npos);
  EXPECT_NE(last_block, std::string::npos);
  EXPECT_LT(last_block, global);
  const CsvNumbers numbers = numbers_of(read_text(dir.path() + "/out.csv"), nullptr);
  EXPECT_EQ(numbers.count("space_time,,1,20,p_sim"), 1u);
  EXPECT_EQ(numbers.count("space_time,,1,20,partial_p_sim"), 1u);
}

// Refused before anything is touched, one line, status 2: the toroidal null
// with missing cells, and permutations whose values would not fit in memory.
TEST(Binary64PermutationRun, Refusals) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "needs an address-space limit that the address sanitizer cannot run under";
#endif
  TempDir dir;
  write_file(dir.path() + "/gaps.txt", with_gaps(6, 5, 3, {4}));
  write_file(dir.path() + "/long.txt", lattice_data(60, 60, 200));
  const auto before = snapshot(dir.path());
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  const Case cases[] = {
      {{"gaps.txt", "--missing", "NA", "--permutations", "9", "--null", "toroidal"},
       "run: --null: the toroidal shifts need every cell present, and this run has 1 missing "
       "cell (a shift would move them); use --null cells or --null series\n"},
      // 2 x 30 lags x 200 times, 9 bytes each for 99999 permutations: 10.8 GB.
      {{"long.txt", "--temporal-lag", "0", "--spatial-lag", "30", "--permutations", "99999"},
       "run needs about 1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"run", "--results", "res.txt", "--csv", "out.csv"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = run_program_in(dir.path(), "", 60, VARNOCK_BINARY, args, [] {
      const rlimit limit{std::size_t{2} << 30, std::size_t{2} << 30};
      setrlimit(RLIMIT_AS, &limit);
    });
    EXPECT_EQ(r.status, 2) << r.errors;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

}  // namespace
}  // namespace varnock::testing
