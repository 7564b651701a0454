// The files a program start names and takes, with the built executable: the
// scratch files locked against a second program in the same directory, file
// names taken whole, names that would clobber another of the program's files
// refused and asked again, and input of any size read in bounded memory.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "base/exit_status.h"
#include "base/profile.h"
#include "helpers/pty_session.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

namespace fs = std::filesystem;

constexpr int INVALID_NUMERIC_FORMAT = 106;

const std::string PRECIOUS = "field notes, not to be overwritten\n";

class StartUpFiles : public ::testing::Test {
 protected:
  StartUpFiles() {
    write_data_matrix(dir.path() + "/data.txt", 15, 5, 9);
    data = read_file(dir.path() + "/data.txt");
  }
  // A whole session: the start-up answers, one run with the defaults, "n".
  RunResult session(const std::string& start_up, const std::function<void()>& in_child = {}) {
    return run_program_in(dir.path(), start_up + answers_of_a_first_default_run() + "n\n", 30,
                          VARNOCK_BINARY, {}, in_child);
  }
  TempDir dir;
  std::string data;  // data.txt as written
};

// A second program started in a directory where another one runs stops at once,
// before its first question, and writes nothing; the first goes on.
TEST_F(StartUpFiles, SecondProgramInTheSameDirectoryStopsAtOnce) {
  PtySession first(dir.path());
  ASSERT_TRUE(first.wait_for_screen("Name of data matrix file?")) << first.screen().text();

  RunResult second = session("data.txt\nsecond.txt\nO\n");
  EXPECT_EQ(second.status, EXIT_IN_USE);
  EXPECT_EQ(second.errors,
            std::string(edition::PROGRAM_NAME) + ": another run is using the scratch files in " +
                fs::canonical(dir.path()).string() + " (Temp1, Temp2); the program stops.\n");
  EXPECT_EQ(second.output, "") << "not even the first question";
  EXPECT_FALSE(fs::exists(dir.path() + "/second.txt"));
  EXPECT_EQ(fs::file_size(dir.path() + "/Temp1"), 0u);
  EXPECT_EQ(fs::file_size(dir.path() + "/Temp2"), 0u);

  ASSERT_TRUE(answer_start_up(first)) << first.screen().text();
  first.send("N");
  EXPECT_TRUE(first.wait_for_screen("<Enter> to view results.")) << first.screen().text();
}

// A batch run given the directory's scratch files (--scratch) takes the same
// lock before it touches its results file.
TEST_F(StartUpFiles, BatchRunInADirectoryInUseStopsAtOnce) {
  PtySession first(dir.path());
  ASSERT_TRUE(first.wait_for_screen("Name of data matrix file?")) << first.screen().text();

  RunResult second = run_program_in(dir.path(), "", 30, VARNOCK_BINARY,
                                    {"run", "data.txt", "--rows", "15", "--columns", "5",
                                     "--times", "9", "--results", "second.txt", "--scratch", "."});
  EXPECT_EQ(second.status, EXIT_IN_USE);
  EXPECT_EQ(second.errors,
            std::string(edition::PROGRAM_NAME) + ": another run is using the scratch files in " +
                fs::canonical(dir.path()).string() + " (Temp1, Temp2); the program stops.\n");
  EXPECT_EQ(second.output, "");
  EXPECT_FALSE(fs::exists(dir.path() + "/second.txt"));
  EXPECT_EQ(fs::file_size(dir.path() + "/Temp1"), 0u);
}

// A results file name is taken whole: "field_A_results_2024.out" is not
// "field_A_results_2024", which keeps what it held. A data file named by a
// path of more than 50 characters is found.
TEST_F(StartUpFiles, FileNamesAreTakenWhole) {
  const std::string cut = "field_A_results_2024";
  write_file(cut, PRECIOUS);
  const std::string long_data = "data_matrix_of_the_disease_severity_in_field_A_2024.txt";
  fs::copy_file("data.txt", long_data);
  const std::string data_path = fs::canonical(dir.path()).string() + "/" + long_data;
  ASSERT_GT(data_path.size(), 50u);

  RunResult r = session(data_path + "\n" + cut + ".out\nO\n");
  EXPECT_EQ(r.status, 0) << r.output.substr(r.output.size() > 400 ? r.output.size() - 400 : 0);
  EXPECT_EQ(read_file(cut), PRECIOUS);
  EXPECT_NE(read_file(cut + ".out").find("SPATIO-TEMPORAL AUTOCORRELATION"), std::string::npos);
}

// A name as long as the system's path limit (PATH_MAX, 4096, counts the
// terminating zero) cannot name a file: it is refused and asked again.
TEST_F(StartUpFiles, NameBeyondThePathLimitIsAskedAgain) {
  const std::string too_long(4096, 'x');
  RunResult r = session("data.txt\n" + too_long + "\nres.txt\nO\n");
  EXPECT_EQ(r.status, 0) << r.output.substr(0, 600);
  EXPECT_NE(r.output.find("Name of results file? File name is too long (more than 4095 "
                          "characters); give another name.\nName of results file? "),
            std::string::npos)
      << r.output.substr(0, 600);
  EXPECT_NE(read_file("res.txt").find("SPATIO-TEMPORAL AUTOCORRELATION"), std::string::npos);
  EXPECT_FALSE(fs::exists(std::string(20, 'x')));
}

// A results file that is the data file (by any name: another spelling, a
// symbolic or a hard link) or a scratch file, and a data file that is a scratch
// file, are refused with a line of their own and asked again; the session
// then goes on with the next name given, and the data file is as it was.
TEST_F(StartUpFiles, NamesThatWouldClobberAFileAreAskedAgain) {
  const std::string same_as_data = "Results file must not be the data file; give another name.\n";
  const std::string scratch_results =
      "Results file must not be a scratch file (Temp1, Temp2); give another name.\n";
  const std::string scratch_data =
      "Data matrix file must not be a scratch file (Temp1, Temp2); give another name.\n";
  const std::string results_question = "Name of results file? ";
  const std::string data_question = "Name of data matrix file? ";
  fs::create_symlink("data.txt", "link.txt");
  fs::create_hard_link("data.txt", "hard.txt");
  fs::create_directory("sub");
  const std::string here = fs::canonical(dir.path()).string();
  struct Case {
    const char* what;
    std::string start_up;
    std::string refusal;  // the refusal and the question asked again
  };
  const Case cases[] = {
      {"results: the data file's name", "data.txt\ndata.txt\nres.txt\nO\n", same_as_data},
      {"results: another spelling", "data.txt\nsub/../data.txt\nres.txt\nO\n", same_as_data},
      {"results: a symbolic link", "data.txt\nlink.txt\nres.txt\nO\n", same_as_data},
      {"results: a hard link", "hard.txt\n" + here + "/data.txt\nres.txt\nO\n", same_as_data},
      {"results: Temp1", "data.txt\nTemp1\nres.txt\nO\n", scratch_results},
      {"results: Temp2 by its path", "data.txt\n" + here + "/Temp2\nres.txt\nO\n", scratch_results},
      {"data: Temp1", "Temp1\ndata.txt\nres.txt\nO\n", scratch_data},
      {"data: Temp2 by another spelling", "./Temp2\ndata.txt\nres.txt\nO\n", scratch_data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("res.txt");
    RunResult r = session(c.start_up);
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 600);
    const std::string question = c.refusal == scratch_data ? data_question : results_question;
    EXPECT_NE(r.output.find(question + c.refusal + question), std::string::npos)
        << r.output.substr(0, 600);
    EXPECT_EQ(read_file("data.txt"), data);
    EXPECT_NE(read_file("res.txt").find("SPATIO-TEMPORAL AUTOCORRELATION"), std::string::npos);
  }
}

// Input of any size costs bounded memory and time: an answer line or a value
// of more than 4096 characters is an invalid numeric format at once, and so is
// a data file whose values are not within its first 64 MiB. A file name of
// that length is too long: the question comes again.
TEST_F(StartUpFiles, HostileInputEndsAtOnceInBoundedMemory) {
  // The program runs in 32 MiB of address space (it needs about 6 MiB, the
  // compact edition a little more); more would stop it with SIGABRT. The
  // sanitizers reserve far more address space for themselves: there the time
  // is checked, not the memory.
  auto in_32_mib = [] {
#if !defined(__SANITIZE_ADDRESS__)
    const rlimit limit{32 << 20, 32 << 20};
    setrlimit(RLIMIT_AS, &limit);
#endif
  };
  // A value of 4097 characters: a small number written at length, 0.000...01.
  const std::string long_value = "0." + std::string(4094, '0') + "1";
  std::string long_value_data = data;
  long_value_data.replace(0, data.find(' '), long_value);
  write_file("long_value.txt", long_value_data);
  // 128 MiB of digits without a separator, written in pieces.
  {
    std::ofstream digits("digits.txt", std::ios::binary);
    const std::string block(1 << 20, '7');
    for (int i = 0; i < 128; ++i)
      digits << block;
  }
  // 80 MiB of zero bytes (a file with a hole: nothing on disk) before the values.
  {
    std::ofstream hole("hole.txt", std::ios::binary);
    hole.seekp(80 << 20);
    hole << data;
  }
  struct Case {
    const char* what;
    std::string input;
    bool asked_again = false;  // a file name too long: the question again, then the run
  };
  const std::string asked_again = "data.txt\nres.txt\nO\n";
  const Case cases[] = {
      {"a file name of 4097 characters", std::string(4097, 'd') + "\n" + asked_again, true},
      {"a file name of 64 MiB", std::string(64 << 20, 'd') + "\n" + asked_again, true},
      {"a results file name of 64 MiB", "data.txt\n" + std::string(64 << 20, 'r') + "\nres.txt\nO\n",
       true},
      {"an answer line of 64 MiB", "data.txt\nres.txt\n" + std::string(64 << 20, 'O') + "\n"},
      {"a value of 4097 characters", "long_value.txt\nres.txt\nO\n"},
      {"a value of 128 MiB", "digits.txt\nres.txt\nO\n"},
      {"no value in the first 64 MiB", "hole.txt\nres.txt\nO\n"},
      {"an endless file of zero bytes", "/dev/zero\nres.txt\nO\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto started = std::chrono::steady_clock::now();
    RunResult r = session(c.input, in_32_mib);
    const auto took = std::chrono::steady_clock::now() - started;
    // A guard against a hang or an unbounded read, not a speed test: a second
    // in a release build, several under the sanitizers on a loaded machine.
    EXPECT_LT(took, std::chrono::seconds(60));
    if (c.asked_again) {
      const std::string too_long =
          "File name is too long (more than 4095 characters); give another name.\n";
      EXPECT_NE(r.output.find("? " + too_long), std::string::npos) << r.output.substr(0, 300);
      EXPECT_EQ(r.status, 0) << r.errors;
      continue;
    }
    EXPECT_EQ(r.status, INVALID_NUMERIC_FORMAT)
        << r.output.substr(r.output.size() > 400 ? r.output.size() - 400 : 0) << r.errors;
    EXPECT_NE(r.output.find("Runtime error 106 at "), std::string::npos);
  }
}

}  // namespace
}  // namespace varnock::testing
