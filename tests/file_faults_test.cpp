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
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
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

// The results file as it was before the program started: the fault stops the
// program before the results file is touched.
const std::string UNTOUCHED = "(untouched)";
// The contents of a file that the program must not write through a link.
const std::string PRECIOUS = "field notes, not to be overwritten\n";

struct Fault {
  const char* name;
  std::function<void()> arrange;  // prepares the current (temporary) directory
  std::string input;
  int number;
  // The results file "res.txt", appended to and holding EARLIER, ends with
  // this; UNTOUCHED when it must still hold EARLIER alone; "" when the fault is
  // in the results file itself.
  std::string results_end;
  // Found in the last non-empty line of the results file ("" for no check).
  std::string last_line;
  // Must not be on the screen: the fault stops the program before it.
  std::string not_shown;
  // Named in the console edition's report (the compact edition's names nothing).
  std::string named = "";
  // A file made by `arrange` holding PRECIOUS, which must still hold it.
  const char* kept = nullptr;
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
  if (!f.named.empty() && std::string_view(edition::PROGRAM_NAME) == "varnock") {
    EXPECT_NE(r.output.find(f.named), std::string::npos) << r.output;
  }
  if (f.kept != nullptr) {
    EXPECT_EQ(read_file(dir + "/" + f.kept), PRECIOUS) << "written through a link";
  }
  EXPECT_EQ(read_file(dir + "/data.txt"), lattice_data()) << "the data file is never written";
  if (f.results_end.empty()) return;
  std::string results = read_file(dir + "/res.txt");
  if (f.results_end == UNTOUCHED) {
    EXPECT_EQ(results, EARLIER);
    return;
  }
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
      // The data matrix file is opened as soon as its name is typed: a file that
      // cannot be read stops the program before the results file is asked for,
      // also when the answer would have been to overwrite it.
      {"DataFileMissing", nothing, "missing.txt\nres.txt\nO\n" + RUN_TO_THE_END, NOT_FOUND,
       UNTOUCHED, "", "Name of results file?", "\"missing.txt\""},
      {"DataFileIsADirectory", directory("lattice"), "lattice\nres.txt\nO\n" + RUN_TO_THE_END,
       IS_A_DIRECTORY, UNTOUCHED, "", "Name of results file?", "\"lattice\""},
      // The scratch files are created by the first run's data reading, after the
      // banner and the run summary are in the results file.
      {"ScratchFile1IsADirectory", directory("Temp1"), appending + RUN_TO_THE_END, IS_A_DIRECTORY,
       SUMMARY_END, "", "ASPATIAL STATISTICS", "\"Temp1\""},
      {"ScratchFile2IsADirectory", directory("Temp2"), appending + RUN_TO_THE_END, IS_A_DIRECTORY,
       SUMMARY_END, "", "ASPATIAL STATISTICS", "\"Temp2\""},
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

// A scratch file is used only when it is a regular file of its own: a symbolic
// link in its place (in a shared directory, to another user's file, to a
// device) or another kind of file is refused with the system's number, and
// nothing is written through it.
TEST(FileFaults, ScratchFileThatIsNotARegularFileIsRefused) {
  constexpr int TOO_MANY_LINKS = 40;  // ELOOP: the name is a symbolic link
  constexpr int ILLEGAL_SEEK = 29;    // ESPIPE: records cannot be positioned in it
  auto link_to = [](const char* name, const char* target) {
    return [name, target] { fs::create_symlink(target, name); };
  };
  auto precious_and_link = [](const char* name) {
    return [name] {
      write_file("notes.txt", PRECIOUS);
      fs::create_symlink("notes.txt", name);
    };
  };
  const std::string appending = "data.txt\nres.txt\nA\n";
  const Fault faults[] = {
      {"Temp1IsALinkToAFile", precious_and_link("Temp1"), appending + RUN_TO_THE_END,
       TOO_MANY_LINKS, SUMMARY_END, "", "ASPATIAL STATISTICS", "\"Temp1\"", "notes.txt"},
      {"Temp2IsALinkToAFile", precious_and_link("Temp2"), appending + RUN_TO_THE_END,
       TOO_MANY_LINKS, SUMMARY_END, "", "ASPATIAL STATISTICS", "\"Temp2\"", "notes.txt"},
      // A link to the data file does not make the data file a scratch file.
      {"Temp1IsALinkToTheDataFile", link_to("Temp1", "data.txt"), appending + RUN_TO_THE_END,
       TOO_MANY_LINKS, SUMMARY_END, "", "ASPATIAL STATISTICS", "\"Temp1\""},
      {"Temp1IsALinkToADevice", link_to("Temp1", "/dev/full"), appending + RUN_TO_THE_END,
       TOO_MANY_LINKS, SUMMARY_END, "", "ASPATIAL STATISTICS", "\"Temp1\""},
      {"Temp2IsAFifo", [] { ASSERT_EQ(mkfifo("Temp2", 0644), 0); }, appending + RUN_TO_THE_END,
       ILLEGAL_SEEK, SUMMARY_END, "", "ASPATIAL STATISTICS", "\"Temp2\""},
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

// A file that outgrows the file size limit fails as one on a full disk does:
// the write that crosses the limit is cut short, the next part of it fails
// (with EFBIG, 27, where a full disk gives ENOSPC, 28).
TEST(FileFaults, AFullFileEndsAtItsLastCompleteLine) {
  constexpr int FILE_TOO_LARGE = 27;  // EFBIG
  auto limited_to = [](std::size_t bytes) {
    return [bytes] {
      const rlimit limit{bytes, bytes};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);  // the write fails instead of the signal ending the program
    };
  };
  struct Case {
    Fault fault;
    std::size_t limit;
  };
  const std::string appending = "data.txt\nres.txt\nA\n";
  const Case cases[] = {
      // The results file: the banner's title line and its two empty lines fit,
      // the first credit line (18 blanks and more) does not. What of it was
      // written is cut off again.
      {{"ResultsFile", [] {}, appending + RUN_TO_THE_END, FILE_TOO_LARGE, "", "", "Grand Mean"},
       EARLIER.size() + BANNER_LINE.size() + 2 + 5},
      // The first scratch record (4640 bytes, compact edition 3480) is cut short
      // at 2000 bytes, while the results file, under 1000 bytes, still fits.
      {{"ScratchFile", [] {}, appending + RUN_TO_THE_END, FILE_TOO_LARGE, HEADING_END, "",
        "Grand Mean", "\"Temp1\""},
       2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault.name);
    TempDir dir;
    write_file("data.txt", lattice_data());
    write_file("res.txt", EARLIER);
    RunResult r =
        run_program_in(dir.path(), c.fault.input, 20, VARNOCK_BINARY, {}, limited_to(c.limit));
    check_fault(c.fault, r, dir.path());
    if (c.fault.results_end.empty()) {
      EXPECT_EQ(read_file(dir.path() + "/res.txt"), EARLIER + BANNER_LINE + "\n\n");
    }
  }
}

// Permissions hold back an ordinary user, not root: run as root, the program
// is started as the user "nobody", who is handed the test's directory.
constexpr uid_t NOBODY = 65534;

std::function<void()> as_ordinary_user() {
  if (getuid() != 0) return {};
  return [] {
    if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(126);
  };
}

// Hands the directory and what it holds to the user the program runs as.
void hand_over(const std::string& dir) {
  if (getuid() != 0) return;
  ASSERT_EQ(chown(dir.c_str(), NOBODY, NOBODY), 0);
  for (const auto& entry : fs::directory_iterator(dir))
    ASSERT_EQ(lchown(entry.path().c_str(), NOBODY, NOBODY), 0);
}

// Whether the ordinary user can reach and start the built executable.
bool ordinary_user_can_start_the_program() {
  if (getuid() != 0) return true;
  const pid_t pid = fork();
  if (pid == 0) {
    as_ordinary_user()();
    _exit(access(VARNOCK_BINARY, X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Permissions: a current directory where nothing can be created (the scratch
// files), a data matrix file that cannot be read and a results file that cannot
// be written, each "permission denied".
TEST(FileFaults, PermissionDenied) {
  if (!ordinary_user_can_start_the_program()) GTEST_SKIP() << "\"nobody\" cannot start it";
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
      // Found when its name is typed, before the results file is touched.
      {{"UnreadableDataFile", nullptr, appending + RUN_TO_THE_END, ACCESS_DENIED, UNTOUCHED, "",
        "Name of results file?"},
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
    hand_over(dir.path());
    ASSERT_EQ(chmod(c.path, c.mode), 0);
    RunResult r = run_program_in(dir.path(), c.fault.input, 20, VARNOCK_BINARY, {}, as_ordinary_user());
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

// Appending needs no permission to read the results file: a results file that
// may be written but not read is appended to, after its earlier lines.
TEST(FileFaults, WriteOnlyResultsFileIsAppendedTo) {
  if (!ordinary_user_can_start_the_program()) GTEST_SKIP() << "\"nobody\" cannot start it";
  TempDir dir;
  write_file("data.txt", lattice_data());
  write_file("res.txt", EARLIER);
  hand_over(dir.path());
  ASSERT_EQ(chmod("res.txt", 0200), 0);
  RunResult r = run_program_in(dir.path(),
                               "data.txt\nres.txt\nA\n" + answers_of_a_first_default_run() + "n\n",
                               20, VARNOCK_BINARY, {}, as_ordinary_user());
  EXPECT_EQ(r.status, 0) << r.output.substr(r.output.size() > 300 ? r.output.size() - 300 : 0);
  ASSERT_EQ(chmod("res.txt", 0600), 0);
  const std::string results = read_file(dir.path() + "/res.txt");
  EXPECT_EQ(results.substr(0, EARLIER.size() + BANNER_LINE.size()), EARLIER + BANNER_LINE);
}

// A fatal message on a standard output that can no longer take it must not end
// with status 0 as if it had been shown. The reader of standard output goes
// away while the program waits for its last answer; the message and the
// termination line then meet a closed pipe (EPIPE, 32) at the final flush.
TEST(FileFaults, StandardOutputGoneAtTheEndIsAnError) {
  TempDir dir;
  write_file("data.txt", lattice_data());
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
