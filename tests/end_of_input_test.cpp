// The end of standard input at every prompt where the program waits for an
// answer: the built executable must stop with status 1 and a message on
// standard error, never loop, hang or end as if the user had answered; the
// prompt it was waiting at is the last text on standard output, and the
// results file keeps every line written before and ends with a complete line.
#include <gtest/gtest.h>

#include <string>

#include "base/profile.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

// A 15 x 5 lattice at 9 times (the default dimensions), every value inside
// (0, 80) so that the console edition's default logistic transformation applies.
std::string lattice_data() {
  std::string data;
  for (int t = 1; t <= 9; ++t) {
    for (int r = 1; r <= 15; ++r) {
      for (int c = 1; c <= 5; ++c) {
        data +=
            std::to_string(10 + (r * 3 + c * 11 + t * 7 + r * c * t) % 60) + (c < 5 ? " " : "\n");
      }
    }
    data += "\n";
  }
  return data;
}

const std::string EARLIER = "earlier results\n";
const std::string PAUSE = " Press <Enter> to continue.\n";

// Start-up answers: the results file, holding EARLIER, is appended to.
const std::string START = "data.txt\nres.txt\nA\n";
// The listing answered with one change of the temporal lag order, so that the
// analysis path is the same in both editions: 0 for the purely spatial analysis
// of each time, 3 for the space-time analysis.
const std::string SPATIAL_RUN = START + "y\n7\n0\nn\n";
const std::string SPACE_TIME_RUN = START + "y\n7\n3\nn\n";
// "<Enter> to view results", the banner's pause, the run summary's pause and
// the statistics table's pause (the first run writes the table in both
// editions).
const std::string TO_ANALYSIS = "\n\n\n\n";

struct Case {
  const char* name;
  std::string input;
  std::string last_prompt;  // standard output ends with this text
  // Shown on the screen since the pause before the last prompt ("" for none):
  // tells apart prompts whose own text is the same.
  std::string shown_before;
  // Found in the last non-empty line of the results file, after EARLIER; ""
  // when nothing may have been written to the file yet.
  std::string last_result;
};

// The text after the last non-empty line's start, without its line end.
std::string last_non_empty_line(const std::string& text) {
  std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  std::size_t start = text.rfind('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, end + 1 - start);
}

TEST(EndOfInput, EveryPromptStopsWithStatusOneAndKeepsTheResults) {
  const std::string listing_end =
      "13) Flag for spatial differencing, 1=T, 0=F (0);\n"
      "Do you want to change some parameters? (Y/N)";
  const std::string view_results =
      "<Enter> to view results.  ( <Pause> key suspends listing; any other resumes. )\n";
  const std::string weights = "Enter weights from 0 to 3, separated by spaces.\n";
  const std::string barrier =
      "Enter barrier strength for all lattice columns (1 to 5)\nSeparate values with spaces.\n";
  const std::string end_of_run = "\nEnd of Run.  Press <Enter> to continue.\n";
  const std::string another = "Another run? (Y/N)\n";
  // The pauses of the purely spatial analysis: one after the partials of each
  // of the 9 times, then the closing one.
  const std::string spatial_pauses(10, '\n');
  const std::string space_time_pauses(4, '\n');  // trace, two tables, partials

  const Case cases[] = {
      // Before the results file is opened: it stays as it was.
      {"DataFileName", "", "Name of data matrix file? ", "", ""},
      {"ResultsFileName", "data.txt\n", "Name of results file? ", "", ""},
      {"AppendQuestion", "data.txt\nres.txt\n",
       "If the file already exists, and if you want to append it, press A,\n"
       "otherwise press O  ",
       "", ""},
      // The dialogue: the file is open for appending, nothing is written yet.
      {"ChangeQuestion", START, listing_end, "", ""},
      {"ItemNumber", START + "y\n", "\nWhat do you want to change (1-13)?\n", "", ""},
      // Out-of-range item numbers are read again without a new prompt.
      {"ItemNumberAfterOutOfRangeOnes", START + "y\n0\n14\n-3\n",
       "\nWhat do you want to change (1-13)?\n", "", ""},
      {"WholeNumberValue", START + "y\n6\n", edition::CHANGE_PROMPT_ITEM_6, "", ""},
      {"DescriptionText", START + "y\n4\n", "Description of problem: ", "", ""},
      {"RealValue", START + "y\n8\n", "Asymptotic limit of data for use with transformations: ", "",
       ""},
      {"FlagValue", START + "y\n12\n", "Flag for temporal differencing, 1=T, 0=F: ", "", ""},
      {"OthersQuestion", START + "y\n6\n2\n", "\nOthers (Y/N)? \n", "", ""},
      {"OthersQuestionOfASecondChange", START + "y\n6\n2\ny\n4\nno title\n", "\nOthers (Y/N)? \n",
       "Description of problem: ", ""},
      {"WeightsUnderScheme4", START + "y\n9\n4\nn\n", weights, "", ""},
      {"WeightsAfterTwoOfFour", START + "y\n9\n4\nn\n1 0.5\n", weights, "", ""},
      {"BarrierStrengths", START + "y\n11\n1\nn\n", barrier, "", ""},
      {"BarrierStrengthsAfterThreeOfFive", START + "y\n11\n1\nn\n1 1 0.5\n", barrier, "", ""},
      {"ViewResults", START + "n\n", view_results, "", ""},
      // The first run's pauses: everything before each is in the results file.
      {"BannerPause", START + "n\n\n", " Number of sample times  =  9\n\n" + PAUSE,
       "******************* SPATIO-TEMPORAL AUTOCORRELATION ******************\n",
       " Number of sample times  =  9"},
      {"RunSummaryPause", START + "n\n\n\n", "Weighting scheme = binary\n\n" + PAUSE,
       "PROBLEM: ", "Weighting scheme = binary"},
      {"StatisticsTablePause", START + "n\n\n\n\n", PAUSE,
       "ASPATIAL STATISTICS WITHOUT DIFFERENCING", "          Grand var  = "},
      {"FirstSpatialPartialsPause", SPATIAL_RUN + TO_ANALYSIS, "         z statistics\n" + PAUSE,
       "SPATIAL AUTOCORRELATION COEFFICIENTS FOR TIME =  1\n", "         z statistics"},
      {"LastSpatialPartialsPause", SPATIAL_RUN + TO_ANALYSIS + std::string(8, '\n'),
       "         z statistics\n" + PAUSE, "SPATIAL AUTOCORRELATION COEFFICIENTS FOR TIME =  9\n",
       "         z statistics"},
      {"SpatialClosingPause", SPATIAL_RUN + TO_ANALYSIS + std::string(9, '\n'),
       "         z statistics\n" + PAUSE + PAUSE,
       "SPATIAL AUTOCORRELATION COEFFICIENTS FOR TIME =  9\n", "         z statistics"},
      {"TraceCheckPause", SPACE_TIME_RUN + TO_ANALYSIS, "\n" + PAUSE,
       "Numerical check of trace(rp):\n", "  Computed trace = "},
      // The last row of each table is the one of temporal lag order 3.
      {"CoefficientsPause", SPACE_TIME_RUN + TO_ANALYSIS + "\n", PAUSE,
       "SPATIO-TEMPORAL AUTOCORRELATION COEFFICIENTS\n", "   3    "},
      {"CoefficientZStatisticsPause", SPACE_TIME_RUN + TO_ANALYSIS + "\n\n", PAUSE,
       "Z-STATISTICS FOR AUTOCORRELATION COEFFICIENTS\n", "   3    "},
      {"PartialsPause", SPACE_TIME_RUN + TO_ANALYSIS + "\n\n\n", PAUSE,
       "Z-STATISTICS FOR PARTIAL AUTOCORRELATIONS\n", "   3    "},
      {"EndOfSpatialRun", SPATIAL_RUN + TO_ANALYSIS + spatial_pauses, end_of_run, "",
       "         z statistics"},
      {"EndOfSpaceTimeRun", SPACE_TIME_RUN + TO_ANALYSIS + space_time_pauses, end_of_run, "",
       "   3    "},
      {"AnotherRun", SPATIAL_RUN + TO_ANALYSIS + spatial_pauses + "\n", another, "",
       "         z statistics"},
      // A second run: the results file keeps the whole first run.
      {"SecondRunChangeQuestion", SPATIAL_RUN + TO_ANALYSIS + spatial_pauses + "\ny\n", listing_end,
       another, "         z statistics"},
      {"SecondRunSummaryPause", SPATIAL_RUN + TO_ANALYSIS + spatial_pauses + "\ny\nn\n\n",
       "Weighting scheme = binary\n\n" + PAUSE, "Maximum temporal lag =  0\n",
       "Weighting scheme = binary"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file("data.txt", lattice_data());
    write_file("res.txt", EARLIER);
    RunResult r = run_program_in(dir.path(), c.input, 20);

    ASSERT_EQ(r.status, 1) << "(-1 is a hang) " << r.errors;
    EXPECT_NE(r.errors.find("input ended"), std::string::npos) << r.errors;

    const std::string& out = r.output;
    ASSERT_GE(out.size(), c.last_prompt.size());
    EXPECT_EQ(out.substr(out.size() - c.last_prompt.size()), c.last_prompt)
        << "the screen ends with:\n"
        << out.substr(out.size() > 400 ? out.size() - 400 : 0);
    if (!c.shown_before.empty()) {
      std::string before = out.substr(0, out.size() - c.last_prompt.size());
      std::size_t pause = before.rfind(PAUSE);
      std::string since = pause == std::string::npos ? before : before.substr(pause + PAUSE.size());
      EXPECT_NE(since.find(c.shown_before), std::string::npos) << since;
    }

    std::string results = read_file(dir.path() + "/res.txt");
    EXPECT_EQ(results.substr(0, EARLIER.size()), EARLIER) << "the earlier lines are kept";
    EXPECT_TRUE(!results.empty() && results.back() == '\n') << "a complete last line";
    if (c.last_result.empty()) {
      EXPECT_EQ(results, EARLIER) << "nothing was written yet";
    } else {
      EXPECT_NE(last_non_empty_line(results.substr(EARLIER.size())).find(c.last_result),
                std::string::npos)
          << results.substr(results.size() > 400 ? results.size() - 400 : 0);
    }
  }
}

// The banner is written to the results file once per program start: a second
// run that ends at its run summary's pause adds the summary only.
TEST(EndOfInput, ASecondRunStoppedAtItsSummaryKeepsOneBanner) {
  TempDir dir;
  write_file("data.txt", lattice_data());
  write_file("res.txt", EARLIER);
  RunResult r = run_program_in(
      dir.path(), SPATIAL_RUN + TO_ANALYSIS + std::string(10, '\n') + "\ny\nn\n\n", 20);
  ASSERT_EQ(r.status, 1) << r.errors;
  std::string results = read_file(dir.path() + "/res.txt");
  auto count = [&results](const std::string& what) {
    int n = 0;
    for (auto at = results.find(what); at != std::string::npos; at = results.find(what, at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count("SPATIO-TEMPORAL AUTOCORRELATION ******************\n"), 1);
  EXPECT_EQ(count("Weighting scheme = binary\n"), 2);
  // The second summary's empty line and LINEPRINT's five close the file.
  EXPECT_EQ(results.substr(results.size() - 32),
            "Weighting scheme = binary\n" + std::string(6, '\n'));
}

}  // namespace
}  // namespace varnock::testing
