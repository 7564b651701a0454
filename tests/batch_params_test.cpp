// The parameter file of `varnock run`: a run saved with --save-params and
// repeated with --params gives the same results file; options override the
// file; a file written by hand in TOML's own forms runs as the same options.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/profile.h"
#include "helpers/batch_support.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

class BatchParamsTest : public ::testing::Test {
 protected:
  BatchParamsTest() { write_file(dir.path() + "/data.txt", lattice_data(15, 5, 9)); }

  // `run` with `args` and --results `results`; the results file's text.
  std::string results_of(std::vector<std::string> args, const std::string& results) {
    args.insert(args.begin(), "run");
    args.insert(args.end(), {"--results", results});
    const RunResult r = run_program_in(dir.path(), "", 60, VARNOCK_BINARY, args);
    EXPECT_EQ(r.status, 0) << r.errors;
    const std::string text = read_file(dir.path() + "/" + results);
    EXPECT_NE(text.find("Contiguity pattern"), std::string::npos);
    return text;
  }

  TempDir dir;
};

// Every option of the dialogue's parameters, some spelled as the keyboard takes
// them and TOML does not (".5", "8E1", "007"); the spatial lag order 10 is
// lowered with a note, the eleven typed weights stay as given.
const std::vector<std::string> FULL_RUN = {"data.txt",
                                           "--title",
                                           "Plot \"B\" \\ north\tside",
                                           "--pattern",
                                           "queen",
                                           "--spatial-lag",
                                           "10",
                                           "--temporal-lag",
                                           "007",
                                           "--asymptote",
                                           "8E1",
                                           "--weights",
                                           "1,.5,0.25,0.2,0.1,0.1,0.1,0.1,0.1,0.1,0.05",
                                           "--transform",
                                           "monomolecular",
                                           "--barriers",
                                           "1,0.5,1,1,2",
                                           "--temporal-diff"};

TEST_F(BatchParamsTest, SavedParametersRepeatTheRun) {
  std::vector<std::string> save = FULL_RUN;
  save.insert(save.end(), {"--save-params", "saved.toml"});
  const std::string first = results_of(save, "first.txt");
  const std::string again = results_of({"--params", "saved.toml"}, "again.txt");
  EXPECT_EQ(again, first);

  // The file is TOML as python3's tomllib reads it, with every parameter.
  const std::string command =
      "cd '" + dir.path() +
      "' && python3 -c \"import tomllib; d = tomllib.load(open('saved.toml',"
      " 'rb')); print(sorted(d)); print(d['title'], d['temporal-lag'], "
      "d['asymptote'], len(d['weights']), d['weights'][1], d['rows'])\"";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  std::string output;
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, got);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(output,
            "['asymptote', 'barriers', 'columns', 'data', 'pattern', 'rows', 'spatial-diff', "
            "'spatial-lag', 'temporal-diff', 'temporal-lag', 'times', 'title', 'transform', "
            "'weights']\n"
            "Plot \"B\" \\ north\tside 7 80.0 11 0.5 15\n");
}

TEST_F(BatchParamsTest, OptionsOverrideTheFile) {
  std::vector<std::string> save = FULL_RUN;
  save.insert(save.end(), {"--save-params", "saved.toml"});
  results_of(save, "first.txt");
  const std::vector<std::string> changes = {"--pattern",  "rook",           "--no-temporal-diff",
                                            "--barriers", "none",           "--weights",
                                            "inverse",    "--temporal-lag", "2"};
  // The full run with the changes made.
  const std::vector<std::string> direct = {"data.txt",
                                           "--title",
                                           "Plot \"B\" \\ north\tside",
                                           "--spatial-lag",
                                           "10",
                                           "--temporal-lag",
                                           "2",
                                           "--asymptote",
                                           "80",
                                           "--transform",
                                           "monomolecular",
                                           "--pattern",
                                           "rook",
                                           "--weights",
                                           "inverse"};
  std::vector<std::string> over = {"--params", "saved.toml"};
  over.insert(over.end(), changes.begin(), changes.end());
  EXPECT_EQ(results_of(over, "over.txt"), results_of(direct, "direct.txt"));
}

TEST_F(BatchParamsTest, HandWrittenFileRunsAsTheSameOptions) {
  // TOML's own forms: an integer, a float with a digit separator, a string for
  // a real, an array across lines, a comment, a boolean.
  write_file(dir.path() + "/hand.toml",
             "# survey of plot B\n"
             "data = \"data.txt\"\n"
             "pattern = \"square\"\n"
             "spatial-lag = 2\n"
             "temporal-lag = 1\n"
             "asymptote = 7_7.7\n"
             "transform = \"logistic\"\n"
             "weights = [1, 0.5,\n"
             "           0.25]\n"
             "barriers = \"1, 0.5, 1, 1, 1\"\n"
             "spatial-diff = true\n");
  const std::string from_file = results_of({"--params", "hand.toml"}, "file.txt");
  const std::string from_options =
      results_of({"data.txt", "--pattern", "square", "--spatial-lag", "2", "--temporal-lag", "1",
                  "--asymptote", "77.7", "--transform", "logistic", "--weights", "1,0.5,0.25",
                  "--barriers", "1,0.5,1,1,1", "--spatial-diff"},
                 "options.txt");
  EXPECT_EQ(from_file, from_options);
  EXPECT_NE(from_file.find("Contiguity pattern   = Square\n"), std::string::npos);
  EXPECT_NE(from_file.find("(Asymptote =   78)"), std::string::npos);
}

}  // namespace
}  // namespace varnock::testing
