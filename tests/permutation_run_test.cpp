// The permutation options end to end, through the built executable: the same
// files for any number of threads, the interactive report unchanged, the
// interactive program's CSV the same as `run`'s, the parameter file that
// repeats the run, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/profile.h"
#include "helpers/batch_support.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

// The place and statistic of each row of a tidy CSV file (its fields hold no
// commas here), by statistic.
std::map<std::string, std::set<std::tuple<std::string, std::string, std::string, std::string>>>
rows_by_statistic(const std::string& csv) {
  std::map<std::string, std::set<std::tuple<std::string, std::string, std::string, std::string>>>
      rows;
  const std::vector<std::string> lines = split_lines(csv);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (std::size_t comma; (comma = lines[i].find(',', start)) != std::string::npos;
         start = comma + 1)
      f.push_back(lines[i].substr(start, comma - start));
    f.push_back(lines[i].substr(start));
    if (f.size() != 7) continue;
    rows[f[5]].insert({f[1], f[2], f[3], f[4]});
  }
  return rows;
}

// The dialogue with the defaults, then "n" at every pause and question.
std::string default_dialogue() {
  std::string input = "data.txt\nres.txt\nO\nn\n";
  for (int i = 0; i < 100; ++i)
    input += "n\n";
  return input;
}

class PermutationRunTest : public ::testing::Test {
 protected:
  // A fresh directory with a 15 x 5 x 9 data file.
  std::string directory(const std::string& name) {
    const std::string d = dir.path() + "/" + name;
    std::filesystem::create_directory(d);
    write_file(d + "/data.txt", lattice_data(15, 5, 9));
    return d;
  }
  RunResult run(const std::string& d, std::vector<std::string> args) {
    args.insert(args.begin(),
                {"run", "data.txt", "--results", "res.txt", "--csv", "out.csv", "--run-id", "t"});
    return run_program_in(d, "", 120, VARNOCK_BINARY, args);
  }
  TempDir dir;
};

// Both analyses: 1, 2 and 7 threads write the same results and CSV files; every
// coefficient and every partial of a spatial lag from 1 has its summaries
// (lag 0: always 1 in the purely spatial analysis, unchanged by the series
// null of the space-time analysis); the results file of the run without permutations is the
// start of the one with them.
TEST_F(PermutationRunTest, AnyThreadCountWritesTheSameFiles) {
  for (const char* temporal_lag : {"0", "2"}) {
    SCOPED_TRACE(std::string("temporal lag ") + temporal_lag);
    const std::string plain = directory(std::string("plain") + temporal_lag);
    ASSERT_EQ(run(plain, {"--temporal-lag", temporal_lag}).status, 0);
    std::string first_csv, first_results;
    for (const char* threads : {"1", "2", "7"}) {
      const std::string d = directory(std::string("t") + temporal_lag + "-" + threads);
      const RunResult r =
          run(d, {"--temporal-lag", temporal_lag, "--permutations", "199", "--threads", threads});
      ASSERT_EQ(r.status, 0) << r.errors;
      const std::string csv = read_file(d + "/out.csv"), results = read_file(d + "/res.txt");
      if (first_csv.empty()) {
        first_csv = csv;
        first_results = results;
      } else {
        EXPECT_EQ(csv, first_csv) << threads << " threads";
        EXPECT_EQ(results, first_results) << threads << " threads";
      }
    }
    const std::string plain_results = read_file(plain + "/res.txt");
    EXPECT_EQ(first_results.compare(0, plain_results.size(), plain_results), 0);
    EXPECT_NE(first_results.find("PERMUTATION P-VALUES FOR"), std::string::npos);

    auto rows = rows_by_statistic(first_csv);
    auto from_lag_1 = [&](const std::string& statistic) {
      auto places = rows[statistic];
      std::erase_if(places, [](const auto& t) { return std::get<3>(t) == "0"; });
      return places;
    };
    ASSERT_FALSE(from_lag_1("coefficient").empty());
    for (const char* s : {"p_sim", "perm_mean", "perm_sd", "z_sim", "perm_q025", "perm_q975",
                          "p_greater", "p_less", "p_holm", "p_fdr"}) {
      EXPECT_EQ(rows[s], from_lag_1("coefficient")) << s;
      EXPECT_EQ(rows[std::string("partial_") + s], from_lag_1("partial")) << s;
    }
    EXPECT_TRUE(rows_by_statistic(read_file(plain + "/out.csv"))["p_sim"].empty());
  }
}

// With --permutations the interactive program's report is the same bytes as
// without; its CSV adds the p-values, and is `run`'s CSV for the same
// parameters and seed.
TEST_F(PermutationRunTest, InteractiveReportUnchangedAndItsCsvIsRuns) {
  const std::string plain = directory("plain"), tested = directory("tested"),
                    batch = directory("batch");
  ASSERT_EQ(
      run_program_in(plain, default_dialogue(), 120, VARNOCK_BINARY, {"--csv", "out.csv"}).status,
      0);
  const RunResult r = run_program_in(tested, default_dialogue(), 120, VARNOCK_BINARY,
                                     {"--csv", "out.csv", "--permutations", "99", "--seed", "31", "--run-id", "t"});
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(read_file(tested + "/res.txt"), read_file(plain + "/res.txt"));
  EXPECT_EQ(read_file(tested + "/Temp1"), read_file(plain + "/Temp1"));
  const std::string csv = read_file(tested + "/out.csv");
  EXPECT_FALSE(rows_by_statistic(csv)["p_sim"].empty());
  // `run` transforms only when asked; the dialogue's default is the edition's.
  const char* transforms[] = {"none", "logistic"};
  ASSERT_EQ(run(batch, {"--permutations", "99", "--seed", "31", "--transform",
                        transforms[edition::DEFAULT_TRANSFORM_CODE]})
                .status,
            0);
  EXPECT_EQ(csv, read_file(batch + "/out.csv"));
}

// --save-params writes the permutations, the seed and the null; the file
// repeats the run to the last digit.
TEST_F(PermutationRunTest, ParameterFileRepeatsTheRun) {
  const std::string first = directory("first"), again = directory("again");
  ASSERT_EQ(run(first, {"--temporal-lag", "1", "--permutations", "49", "--seed", "8", "--null",
                        "toroidal", "--save-params", "p.toml"})
                .status,
            0);
  const std::string params = read_file(first + "/p.toml");
  EXPECT_NE(params.find("\npermutations = 49\nseed = 8\nnull = \"toroidal\"\n"),
            std::string::npos)
      << params;
  EXPECT_NE(read_file(first + "/res.txt").find("Permutations: 49   seed: 8   null: toroidal"),
            std::string::npos);
  write_file(again + "/p.toml", params);
  const RunResult r =
      run_program_in(again, "", 120, VARNOCK_BINARY,
                     {"run", "--params", "p.toml", "--results", "res.txt", "--csv", "out.csv", "--run-id",
                      "t"});
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(read_file(again + "/out.csv"), read_file(first + "/out.csv"));
  EXPECT_EQ(read_file(again + "/res.txt"), read_file(first + "/res.txt"));
  // Without permutations the saved file has neither.
  ASSERT_EQ(run(again, {"--save-params", "q.toml"}).status, 0);
  EXPECT_EQ(read_file(again + "/q.toml").find("seed"), std::string::npos);
}

// The value of one statistic at (temporal lag, spatial lag) of the space-time
// rows of a tidy CSV.
double space_time_value(const std::string& csv, int k, int l, const std::string& statistic) {
  const std::string tail =
      ",space_time,," + std::to_string(k) + "," + std::to_string(l) + "," + statistic + ",";
  for (const std::string& line : split_lines(csv)) {
    const std::size_t at = line.find(tail);
    if (at != std::string::npos) return std::stod(line.substr(at + tail.size()));
  }
  ADD_FAILURE() << "no " << statistic << " at " << k << ", " << l;
  return 0;
}

// A partial far below its envelope is extreme. On the example data (temporal
// lag order 2, spatial lag order 3, cells null) the partial of (1, 2) is about
// 0.157 while every permutation gives more (the null sits near 0.32): the
// two-sided p-value about the permutation mean is the smallest, 1 / 200, as is
// p_less, while |r*| >= |r| would count nearly every permutation.
TEST_F(PermutationRunTest, PartialBelowItsEnvelopeGetsASmallPValue) {
  const std::string d = directory("below");
  std::filesystem::copy_file(std::string(VARNOCK_SOURCE_DIR) + "/examples/severity.dat",
                             d + "/data.txt", std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(run(d, {"--temporal-lag", "2", "--spatial-lag", "3", "--pattern", "rook", "--weights",
                    "binary", "--transform", "logistic", "--asymptote", "80", "--permutations",
                    "199", "--null", "cells"})
                .status,
            0);
  const std::string csv = read_file(d + "/out.csv");
  const double partial = space_time_value(csv, 1, 2, "partial");
  EXPECT_NEAR(partial, 0.157, 0.001);
  EXPECT_LT(partial, space_time_value(csv, 1, 2, "partial_perm_q025"));
  EXPECT_GT(space_time_value(csv, 1, 2, "partial_perm_q025"), 0.2);
  EXPECT_DOUBLE_EQ(space_time_value(csv, 1, 2, "partial_p_sim"), 1.0 / 200);
  EXPECT_DOUBLE_EQ(space_time_value(csv, 1, 2, "partial_p_less"), 1.0 / 200);
  EXPECT_DOUBLE_EQ(space_time_value(csv, 1, 2, "partial_p_greater"), 1.0);
}

// --centre time: the run summary says so, the tables change (the example's
// time means vary), --save-params keeps it; --centre grand is the default run.
TEST_F(PermutationRunTest, CentreTimeIsNamedAndSaved) {
  const std::string grand = directory("grand"), time = directory("time"),
                    plain = directory("plain");
  ASSERT_EQ(run(plain, {"--temporal-lag", "1"}).status, 0);
  ASSERT_EQ(run(grand, {"--temporal-lag", "1", "--centre", "grand"}).status, 0);
  ASSERT_EQ(run(time, {"--temporal-lag", "1", "--centre", "time", "--save-params", "p.toml"}).status,
            0);
  EXPECT_EQ(read_file(grand + "/res.txt"), read_file(plain + "/res.txt"));
  const std::string results = read_file(time + "/res.txt");
  EXPECT_NE(results.find("\nCentring             = each time on its own mean\n"),
            std::string::npos);
  EXPECT_NE(read_file(time + "/out.csv"), read_file(plain + "/out.csv"));
  EXPECT_NE(read_file(time + "/p.toml").find("\ncentre = \"time\"\n"), std::string::npos);
}

struct Refusal {
  std::vector<std::string> args;
  std::string line;  // on standard error, after the program's name
};

// Each refused before anything is touched: one line naming the option, status 2.
TEST_F(PermutationRunTest, RefusedOptions) {
  const Refusal cases[] = {
      {{"--permutations", "99"},
       ": --permutations: the interactive program writes the p-values to the CSV file only; give "
       "--csv FILE as well"},
      {{"--csv", "x.csv", "--permutations", "0"},
       ": --permutations: \"0\" is out of range; use a whole number from 1 to 99999"},
      {{"--csv", "x.csv", "--permutations", "5e2"},
       ": --permutations: \"5e2\" is not a whole number; use a whole number from 1 to 99999"},
      {{"--csv", "x.csv", "--seed", "4"},
       ": --seed: only with --permutations; without it no permutation tests are made"},
      {{"--csv", "x.csv", "--permutations", "9", "--seed", "9007199254740992"},
       ": --seed: \"9007199254740992\" is out of range; use a whole number from 0 to "
       "9007199254740991"},
      {{"run", "data.txt", "--permutations", "100000"},
       " run: --permutations: \"100000\" is out of range; use a whole number from 1 to 99999"},
      {{"run", "data.txt", "--permutations", "9", "--threads", "0"},
       " run: --threads: \"0\" is out of range; use a whole number from 1 to 1024"},
      {{"run", "data.txt", "--threads", "2"},
       " run: --threads: only with --permutations; without it no permutation tests are made"},
      {{"run", "data.txt", "--permutations", "9", "--null", "shuffle"},
       " run: --null: \"shuffle\" is not a null; use cells, series or toroidal"},
      {{"run", "data.txt", "--null", "series"},
       " run: --null: only with --permutations; without it no permutation tests are made"},
      {{"run", "data.txt", "--centre", "median"},
       " run: --centre: \"median\" is not a centring; use grand or time"},
      {{"--csv", "x.csv", "--null", "cells"},
       ": --null: only with --permutations; without it no permutation tests are made"},
  };
  for (const Refusal& c : cases) {
    const std::string d = directory("refused" + std::to_string(&c - cases));
    const auto before = snapshot(d);
    const RunResult r = run_program_in(d, "", 60, VARNOCK_BINARY, c.args);
    EXPECT_EQ(r.status, 2) << c.line;
    EXPECT_EQ(r.errors, edition::PROGRAM_NAME + c.line + "\n");
    EXPECT_EQ(snapshot(d), before) << c.line;
  }
}

}  // namespace
}  // namespace varnock::testing
