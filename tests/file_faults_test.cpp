// File-system faults met by the built executable: each ends the program with
// the run-time error report and the system's error number as the exit status,
// and the results file keeps every line written before the fault, ending with
// a complete line.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/profile.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

namespace fs = std::filesystem;

// Linux error numbers.
constexpr int NOT_FOUND = 2;        // ENOENT
constexpr int ACCESS_DENIED = 13;   // EACCES
constexpr int IS_A_DIRECTORY = 21;  // EISDIR
constexpr int NO_SPACE = 28;        // ENOSPC
// A scratch record that cannot be read back.
constexpr int RECORD_MISSING = 100;

// A 15 x 5 lattice at 9 times (the default dimensions), values inside (0, 80).
std::string lattice_data() {
  std::string data;
  for (int t = 1; t <= 9; ++t) {
    for (int r = 1; r <= 15; ++r) {
      for (int c = 1; c <= 5; ++c) {
        data += std::to_string(5 + (r * 13 + c * 5 + t * 3 + r * c) % 70) + (c < 5 ? " " : "\n");
      }
    }
    data += "\n";
  }
  return data;
}

const std::string EARLIER = "earlier results\nof an earlier session\n";
const std::string BANNER_LINE =
    "******************* SPATIO-TEMPORAL AUTOCORRELATION ******************\n";

// The listing answered "n", "<Enter> to view results", the banner's pause, the
// run summary's pause, then Enter presses for whatever pauses follow: a fault
// must stop the program before it needs them all.
const std::string RUN_TO_THE_END = "n\n" + std::string(20, '\n');

// What the results file holds when the data reading of the first run stops
// before its first line: the run summary, its closing empty line and the ten
// empty lines of the two LINEPRINT calls.
const std::string SUMMARY_END = "Weighting scheme = binary\n" + std::string(11, '\n');
// ... and when it stops in the reading pass: the statistics heading.
const std::string HEADING_END =
    "----------------- sample --------------------\n"
    " Time    Mean    Variance    Ratio      SS\n"
    "---------------------------------------------\n";

// The report ends standard output: in the console edition "Runtime error N at
// $" with eight hexadecimal digits, lines that locate the fault and an empty
// line; in the compact edition the single line "Runtime error N at SSSS:OOOO.".
bool ends_with_report(const std::string& output, int number) {
  const std::string head = "Runtime error " + std::to_string(number) + " at ";
  const std::regex form = std::string_view(edition::PROGRAM_NAME) == "varnockw"
                              ? std::regex(head + R"([0-9A-F]{4}:[0-9A-F]{4}\.\n$)")
                              : std::regex(head + R"(\$[0-9A-F]{8}\n([^\n]+\n)+\n$)");
  return std::regex_search(output, form);
}

struct Fault {
  const char* name;
  std::function<void()> arrange;  // prepares the current (temporary) directory
  std::string input;
  int number;
  // The results file "res.txt", appended to and holding EARLIER, ends with
  // this; "" when the fault is in the results file itself.
  std::string results_end;
  // Found in the last non-empty line of the results file ("" for no check).
  std::string last_line;
  // Must not be on the screen: the fault stops the program before it.
  std::string not_shown;
};

void check_fault(const Fault& f, const RunResult& r, const std::string& dir) {
  EXPECT_EQ(r.status, f.number) << r.output.substr(r.output.size() > 600 ? r.output.size() - 600
                                                                         : 0)
                                << r.errors;
  EXPECT_TRUE(ends_with_report(r.output, f.number))
      << r.output.substr(r.output.size() > 300 ? r.output.size() - 300 : 0);
  if (!f.not_shown.empty()) {
    EXPECT_EQ(r.output.find(f.not_shown), std::string::npos);
  }
  if (f.results_end.empty()) return;
  std::string results = read_file(dir + "/res.txt");
  ASSERT_GE(results.size(), EARLIER.size() + f.results_end.size());
  EXPECT_EQ(results.substr(0, EARLIER.size()), EARLIER) << "the earlier lines are kept";
  EXPECT_EQ(results.substr(results.size() - f.results_end.size()), f.results_end)
      << results.substr(results.size() > 400 ? results.size() - 400 : 0);
  // The banner and the run summary written before the fault are kept.
  EXPECT_EQ(results.substr(EARLIER.size(), BANNER_LINE.size()), BANNER_LINE);
  EXPECT_NE(results.find("Contiguity pattern   = Rook\nWeighting scheme = binary\n"),
            std::string::npos);
  if (!f.last_line.empty()) {
    std::size_t end = results.find_last_not_of('\n');
    std::size_t start = results.rfind('\n', end) + 1;
    EXPECT_NE(results.substr(start, end + 1 - start).find(f.last_line), std::string::npos);
  }
}

TEST(FileFaults, EachStopsWithTheSystemsNumberAndKeepsTheResults) {
  const std::string banner =
      "******************* SPATIO-TEMPORAL AUTOCORRELATION ******************";
  auto directory = [](const char* name) { return [name] { fs::create_directory(name); }; };
  auto link_to = [](const char* name, const char* target) {
    return [name, target] { fs::create_symlink(target, name); };
  };
  auto nothing = [] {};
  const std::string appending = "data.txt\nres.txt\nA\n";

  const Fault faults[] = {
      // The results file: the program stops in the start-up, before the listing.
      {"ResultsFileInAMissingDirectory", nothing, "data.txt\nnodir/res.txt\nO\n" + RUN_TO_THE_END,
       NOT_FOUND, "", "", "1) Number of Rows"},
      {"ResultsFileIsADirectory", directory("out"), "data.txt\nout\nO\n" + RUN_TO_THE_END,
       IS_A_DIRECTORY, "", "", "1) Number of Rows"},
      {"ResultsFileToAppendIsADirectory", directory("out"), "data.txt\nout\nA\n" + RUN_TO_THE_END,
       IS_A_DIRECTORY, "", "", "1) Number of Rows"},
      // A results file that cannot take a line: the first one, the banner's in
      // the first run, is flushed and fails before the banner reaches the screen.
      {"ResultsFileOnAFullDevice", nothing, "data.txt\n/dev/full\nO\n" + RUN_TO_THE_END, NO_SPACE,
       "", "", banner},
      {"ResultsFileToAppendOnAFullDevice", nothing, "data.txt\n/dev/full\nA\n" + RUN_TO_THE_END,
       NO_SPACE, "", "", banner},
      // The data matrix file is opened by the first run's data reading, after
      // the banner and the run summary are in the results file.
      {"DataFileMissing", nothing, "missing.txt\nres.txt\nA\n" + RUN_TO_THE_END, NOT_FOUND,
       SUMMARY_END, "", "ASPATIAL STATISTICS"},
      {"DataFileIsADirectory", directory("lattice"), "lattice\nres.txt\nA\n" + RUN_TO_THE_END,
       IS_A_DIRECTORY, SUMMARY_END, "", "ASPATIAL STATISTICS"},
      // The scratch files are created after the data matrix file is opened.
      {"ScratchFile1IsADirectory", directory("Temp1"), appending + RUN_TO_THE_END, IS_A_DIRECTORY,
       SUMMARY_END, "", "ASPATIAL STATISTICS"},
      {"ScratchFile2IsADirectory", directory("Temp2"), appending + RUN_TO_THE_END, IS_A_DIRECTORY,
       SUMMARY_END, "", "ASPATIAL STATISTICS"},
      // The first record is written after the first time's values are read,
      // before that time's statistics line.
      {"ScratchFileOnAFullDevice", link_to("Temp1", "/dev/full"), appending + RUN_TO_THE_END,
       NO_SPACE, HEADING_END, "", "Grand Mean"},
      // A scratch file that keeps nothing: its first record is missing when the
      // analysis reads it, after the statistics table and its pause (the
      // closing block ends with four empty lines).
      {"ScratchFileKeepsNoRecord", link_to("Temp1", "/dev/null"), appending + RUN_TO_THE_END,
       RECORD_MISSING, std::string(5, '\n'), "          Grand var  = ", "End of Run"},
      // The space-time analysis reads the second scratch file too.
      {"SecondScratchFileKeepsNoRecord", link_to("Temp2", "/dev/null"),
       appending + "y\n7\n1\nn\n" + std::string(20, '\n'), RECORD_MISSING,
       std::string(5, '\n'), "          Grand var  = ", "End of Run"},
  };

  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    TempDir dir;
    write_file("data.txt", lattice_data());
    write_file("res.txt", EARLIER);
    f.arrange();
    check_fault(f, run_program_in(dir.path(), f.input, 20), dir.path());
  }
}

// Permissions: a current directory where nothing can be created (the scratch
// files), a data matrix file that cannot be read and a results file that cannot
// be written, each "permission denied". Root is not held back by permissions,
// so these cases need an ordinary user.
TEST(FileFaults, PermissionDenied) {
  if (getuid() == 0) GTEST_SKIP() << "root is not held back by permissions";
  const std::string appending = "data.txt\nres.txt\nA\n";
  struct Case {
    Fault fault;
    const char* path;  // made read-only (or unreadable) before the run
    mode_t mode;
  };
  const Case cases[] = {
      {{"ReadOnlyDirectory", nullptr, appending + RUN_TO_THE_END, ACCESS_DENIED, SUMMARY_END, "",
        "ASPATIAL STATISTICS"},
       ".",
       0555},
      {{"UnreadableDataFile", nullptr, appending + RUN_TO_THE_END, ACCESS_DENIED, SUMMARY_END, "",
        "ASPATIAL STATISTICS"},
       "data.txt",
       0200},
      {{"ReadOnlyResultsFile", nullptr, "data.txt\nres.txt\nO\n" + RUN_TO_THE_END, ACCESS_DENIED,
        "", "", "1) Number of Rows"},
       "res.txt",
       0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault.name);
    TempDir dir;
    write_file("data.txt", lattice_data());
    write_file("res.txt", EARLIER);
    ASSERT_EQ(chmod(c.path, c.mode), 0);
    RunResult r = run_program_in(dir.path(), c.fault.input, 20);
    chmod(".", 0755);  // so that the directory can be removed
    check_fault(c.fault, r, dir.path());
    if (std::string_view(c.path) == "res.txt") {
      EXPECT_EQ(read_file(dir.path() + "/res.txt"), EARLIER) << "the refused file is unchanged";
    }
    if (std::string_view(c.path) == ".") {
      EXPECT_FALSE(fs::exists(dir.path() + "/Temp1"));
    }
  }
}

// A fatal message on a standard output that can no longer take it must not end
// with status 0 as if it had been shown. The reader of standard output goes
// away while the program waits for its last answer; the message and the
// termination line then meet a closed pipe (EPIPE, 32) at the final flush.
TEST(FileFaults, StandardOutputGoneAtTheEndIsAnError) {
  TempDir dir;
  int in_pipe[2], out_pipe[2];
  ASSERT_EQ(pipe(in_pipe), 0);
  ASSERT_EQ(pipe(out_pipe), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(in_pipe[1]);
    close(out_pipe[0]);
    execl(VARNOCK_BINARY, VARNOCK_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  const std::string answers = "data.txt\nresults.txt\nO\ny\n5\n8\n";
  ASSERT_EQ(write(in_pipe[1], answers.data(), answers.size()),
            static_cast<ssize_t>(answers.size()));
  // Read until the program waits at "Others (Y/N)? ".
  std::string seen;
  char buffer[4096];
  while (seen.find("Others (Y/N)? \n") == std::string::npos) {
    ssize_t got = read(out_pipe[0], buffer, sizeof buffer);
    ASSERT_GT(got, 0) << seen;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  close(out_pipe[0]);
  ASSERT_EQ(write(in_pipe[1], "n\n", 2), 2);
  close(in_pipe[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 32);
}

}  // namespace
}  // namespace varnock::testing
