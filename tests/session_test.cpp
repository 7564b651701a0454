// Whole sessions of the built executable with scripted standard input: the
// start-up, the run loop, the results file and the ways a session ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/profile.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

// A 15 x 5 lattice at 9 times, every value inside (0, 80) so that the logistic
// transformation of the console edition's defaults applies.
std::string default_data() {
  std::string data;
  for (int t = 1; t <= 9; ++t) {
    for (int r = 1; r <= 15; ++r) {
      for (int c = 1; c <= 5; ++c) {
        data += std::to_string(10 + (r * 7 + c * 3 + t * 5 + r * c) % 60) + (c < 5 ? " " : "\n");
      }
    }
    data += "\n";
  }
  return data;
}

// The Enter presses a run with the defaults needs after its run summary pause,
// up to and including "End of Run": the statistics table's pause, then the
// analysis: purely spatial over 9 times (9 partials pauses and the closing one)
// in the console edition, space-time (3 pauses of the coefficients and one of
// the partials) in the compact edition.
// A later run without transformation (the compact edition's default) writes no
// statistics table and so makes no pause for it.
std::string enters_of_default_run(bool first = true) {
  int n = edition::DEFAULT_MAX_TEMP_LAG > 0 ? 1 + 4 + 1 : 1 + 10 + 1;
  if (!first && edition::DEFAULT_TRANSFORM_CODE == 0) --n;
  return std::string(static_cast<std::size_t>(n), '\n');
}

// Start-up answers, the listing answered "n", "<Enter> to view results", the
// banner's pause (first run only) and the run summary's pause.
std::string start(const std::string& results, const std::string& replace) {
  return "data.txt\n" + results + "\n" + replace + "\n";
}
std::string plain_run(bool first) {
  return std::string("n\n\n") + (first ? "\n" : "") + "\n" + enters_of_default_run(first);
}

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() { write_file("data.txt", default_data()); }
  RunResult run(const std::string& input) { return run_program_in(dir.path(), input); }
  TempDir dir;
};

std::string banner() {
  return "******************* SPATIO-TEMPORAL AUTOCORRELATION ******************\n"
         "\n\n"
         "                  by the varnock developers\n"
         "                   The varnock project\n"
         "\n"
         "                        2026\n"
         "\n\n\n\n"
         " Number of lattice rows  = 15\n"
         " Number of lattice columns =  5\n"
         " Number of sample times  =  9\n"
         "\n";
}

std::string summary_of_defaults() {
  return "**************************************************************************\n"
         "\n"
         "PROBLEM:  \n"
         "\n"
         "Maximum spatial lag  =  3\n"
         "Maximum temporal lag = " +
         std::string(edition::DEFAULT_MAX_TEMP_LAG > 0 ? " 3" : " 0") +
         "\n"
         "Contiguity pattern   = Rook\n"
         "Weighting scheme = binary\n"
         "\n";
}

TEST_F(SessionTest, ResultsFileOfARunWithTheDefaults) {
  RunResult r = run(start("res.txt", "O") + plain_run(true) + "n\n");
  ASSERT_EQ(r.status, 0) << r.output << r.errors;
  std::string results = read_file(dir.path() + "/res.txt");
  // The banner, six more empty lines from the banner's copy on OUT (seven in
  // all before the summary), the summary, then ten empty lines before the
  // statistics.
  std::string expected = banner() + std::string(6, '\n') + summary_of_defaults() +
                         std::string(10, '\n') + "ASPATIAL STATISTICS WITHOUT DIFFERENCING\n";
  EXPECT_EQ(results.substr(0, expected.size()), expected);
  // On the screen: five empty lines before the summary, five after the pause.
  EXPECT_NE(r.output.find(std::string(5, '\n') + summary_of_defaults() +
                          " Press <Enter> to continue.\n" + std::string(5, '\n')),
            std::string::npos);
  EXPECT_NE(r.output.find("End of Run.  Press <Enter> to continue.\nAnother run? (Y/N)\n"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/Temp1"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/Temp2"));
}

TEST_F(SessionTest, AppendModeAddsASecondBannerAlsoForALowerCaseA) {
  ASSERT_EQ(run(start("res.txt", "O") + plain_run(true) + "n\n").status, 0);
  std::string first = read_file(dir.path() + "/res.txt");
  RunResult r = run(start("res.txt", "A") + plain_run(true) + "n\n");
  ASSERT_EQ(r.status, 0) << r.output;
  std::string both = read_file(dir.path() + "/res.txt");
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_EQ(both.substr(first.size(), banner().size()), banner());
  // A lower-case a appends as well: one more banner and run, the same as the
  // capital A added.
  ASSERT_EQ(run(start("res.txt", "a") + plain_run(true) + "n\n").status, 0);
  EXPECT_EQ(read_file(dir.path() + "/res.txt"), both + both.substr(first.size()));
}

TEST_F(SessionTest, AppendingToAMissingFileIsFileNotFound) {
  RunResult r = run(start("missing.txt", "A") + plain_run(true) + "n\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("Runtime error 2 at "), std::string::npos);
  EXPECT_EQ(r.output.find("Number of Rows"), std::string::npos) << "no parameter is shown";
}

TEST_F(SessionTest, BannerOncePerProgramStartAndAnotherRunAnswers) {
  // "y", an empty line and "x" each start another run; "N" ends.
  std::string input = start("res.txt", "O") + plain_run(true) + "y\n" + plain_run(false) + "\n" +
                      plain_run(false) + "x\n" + plain_run(false) + "N\n";
  RunResult r = run(input);
  ASSERT_EQ(r.status, 0) << r.errors;
  std::string results = read_file(dir.path() + "/res.txt");
  auto count = [&results](const std::string& what) {
    int n = 0;
    for (auto at = results.find(what); at != std::string::npos; at = results.find(what, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("SPATIO-TEMPORAL AUTOCORRELATION ******************"), 1);
  EXPECT_EQ(count(summary_of_defaults()), 4);
}

TEST_F(SessionTest, EmptyResultsFileNameWritesTheResultsToTheScreen) {
  RunResult r = run(start("", "O") + plain_run(true) + "n\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  // Both channels are the screen: the summary appears twice, with LINEPRINT's
  // ten empty lines between the copies.
  EXPECT_NE(r.output.find(summary_of_defaults() + std::string(10, '\n') + summary_of_defaults()),
            std::string::npos);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "data.txt" || name == "Temp1" || name == "Temp2") << name;
  }
}

TEST_F(SessionTest, ARefusedRunWritesNothingAndReturnsToTheListing) {
  std::string input = start("res.txt", "O") + "y\n1\n30\nn\n" + "\n" +  // refused, Enter
                      "y\n1\n15\nn\n\n\n\n" + enters_of_default_run() + "n\n";
  RunResult r = run(input);
  ASSERT_EQ(r.status, 0) << r.errors;
  std::size_t refusal = r.output.find("Number of rows must be between 1 and 20.\n");
  ASSERT_NE(refusal, std::string::npos);
  // The listing after the refusal still shows the value typed.
  EXPECT_NE(r.output.find("1) Number of Rows - maximum is 20 - (30);", refusal), std::string::npos);
  std::string results = read_file(dir.path() + "/res.txt");
  EXPECT_EQ(results.substr(0, banner().size()), banner());
}

TEST_F(SessionTest, RefusalsNameTheParameter) {
  struct Case {
    std::string change;
    std::string line;
  };
  const Case cases[] = {
      {"2\n0\n", "Number of columns must be between 1 and 20."},
      {"3\n21\n", "Number of times must be between 1 and 20."},
      {"6\n-1\n", "Spatial lag order must be 0 or more."},
      {"3\n1\ny\n12\n1\n", "Temporal differencing needs at least 2 sample times."},
      {"2\n1\ny\n5\n5\ny\n13\n1\n",
       "Spatial differencing needs a lag-1 neighbour for every cell of the lattice."},
  };
  for (const Case& c : cases) {
    // After the refusal the listing is shown again; the input then ends, which
    // stops the program with status 1.
    RunResult r = run(start("res.txt", "O") + "y\n" + c.change + "n\n\n");
    EXPECT_EQ(r.status, 1) << c.line;
    EXPECT_NE(r.output.find(c.line + "\n"), std::string::npos) << r.output;
    EXPECT_EQ(read_file(dir.path() + "/res.txt"), "") << c.line;
  }
}

TEST_F(SessionTest, FatalMessagesEndWithStatusZeroAndKeepTheResults) {
  // Pattern code 8: stopped at the reconciliation, before the banner.
  RunResult r = run(start("res.txt", "O") + "y\n5\n8\nn\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("Value for proximity pattern is not a valid option.\n\n\n"
                          "               EXECUTION TERMINATED\n"),
            std::string::npos);
  EXPECT_EQ(read_file(dir.path() + "/res.txt"), "");
  // Transformation code 7: stopped in the data reading, after the summary.
  r = run(start("res.txt", "O") + "y\n10\n7\nn\n\n\n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("Value for transformation code is not a valid option.\n\n\n"
                          "               EXECUTION TERMINATED\n"),
            std::string::npos);
  std::string results = read_file(dir.path() + "/res.txt");
  EXPECT_EQ(results.substr(0, banner().size()), banner());
  EXPECT_NE(results.find("Weighting scheme = binary\n"), std::string::npos);
  // Weighting code 5: before any barrier prompt.
  r = run(start("res.txt", "O") + "y\n9\n5\ny\n11\n1\nn\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("Value for weighting code is not a valid option."), std::string::npos);
  EXPECT_EQ(r.output.find("Enter barrier strength"), std::string::npos);
}

TEST_F(SessionTest, SecondListingShowsTheReconciledOrderAndBarrierLines) {
  std::string input = start("res.txt", "O") + "y\n6\n10\ny\n11\n1\nn\n" + "1 0.5 0.2 1 1\n" +
                      "\n\n\n" + enters_of_default_run() + "y\n" +
                      "n\n";  // the second listing, then the input ends
  RunResult r = run(input);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("NOTE: max space lag too big --- value was reset\n"), std::string::npos);
  std::size_t second = r.output.rfind(edition::LISTING_ITEM_6);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(r.output.substr(second, r.output.find('\n', second) - second),
            std::string(edition::LISTING_ITEM_6) + "7);");
  std::string results = read_file(dir.path() + "/res.txt");
  EXPECT_NE(results.find("Maximum spatial lag  =  7\n"), std::string::npos);
  EXPECT_NE(results.find("Barrier strengths are: \n\n   1  1.0000\n   2  0.5000\n   3  0.2000\n"
                         "   4  1.0000\n   5  1.0000\n"),
            std::string::npos);
}

// A non-number typed in the dialogue and one typed among the user weights are
// both found by the keyboard reader, so the code address alone does not tell
// them apart; the console edition's report names the procedure that asked.
// (The compact edition's report is the single line with the place numbers.)
TEST_F(SessionTest, InvalidEntryReportNamesTheProcedureThatAsked) {
  struct Case {
    std::string input;
    std::string procedure;
  };
  const Case cases[] = {
      {start("res.txt", "O") + "y\n8\n1,5\n", "CHANGEPARAM"},
      {start("res.txt", "O") + "y\n9\n4\nn\n1 x\n", "SELECT_WEIGHT"},
      {start("res.txt", "O") + "y\n11\n1\nn\n1 0.5 x\n", "SELECT_WEIGHT"},  // a barrier strength
  };
  for (const Case& c : cases) {
    RunResult r = run(c.input);
    EXPECT_EQ(r.status, 106) << c.procedure << r.errors;
    if constexpr (edition::SPACE_LAG_LIMIT == 10) {
      EXPECT_NE(r.output.find("invalid numeric format\nin " + c.procedure + "\n\n"),
                std::string::npos)
          << r.output;
    } else {
      EXPECT_NE(r.output.find("Runtime error 106 at "), std::string::npos) << r.output;
    }
  }
}

TEST_F(SessionTest, EndOfInputAtTheFirstPromptStops) {
  RunResult r = run("");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("input ended"), std::string::npos);
}

}  // namespace
}  // namespace varnock::testing
