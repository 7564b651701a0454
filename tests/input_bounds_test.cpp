// Every input of `run` and `plot` is read within its bounds (64 MiB, lines and
// values of at most 4096 characters, indices a run can have) and refused with
// one line and status 2 otherwise, before anything is touched; what passes the
// checks is what the run can take.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "base/exit_status.h"
#include "base/profile.h"
#include "helpers/batch_support.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

namespace fs = std::filesystem;

std::string named(std::string text) {
  for (std::size_t at; (at = text.find("%P")) != std::string::npos;)
    text.replace(at, 2, edition::PROGRAM_NAME);
  return text;
}

// The process runs in 512 MiB of address space: an unbounded read of
// /dev/zero would stop it with bad_alloc (134). The sanitizers reserve far
// more for themselves.
void in_bounded_memory() {
#if !defined(__SANITIZE_ADDRESS__)
  const rlimit limit{512u << 20, 512u << 20};
  setrlimit(RLIMIT_AS, &limit);
#endif
}

const char* CSV_HEADER_LINE = "run,analysis,time,temporal_lag,spatial_lag,statistic,value\n";

struct Case {
  const char* name;
  std::vector<std::string> args;  // after the program's name
  // The line on standard error; "*" at its end: only its beginning is given.
  std::string message;
  std::vector<std::pair<std::string, std::string>> files = {};
};

TEST(InputBounds, InputsBeyondTheirBoundsAreRefusedWithNothingTouched) {
  const std::string rows = "--rows 15 --columns 5 --times 9";
  const std::string long_value = "0." + std::string(4096, '0') + "1";
  std::string long_value_data = lattice_data(15, 5, 9);
  long_value_data.replace(0, long_value_data.find(' '), long_value);
  const Case cases[] = {
      {"run on an endless file",
       {"run", "/dev/zero", "--rows", "2", "--columns", "2", "--times", "1"},
       "%P run: \"/dev/zero\": more than 64 MiB; *"},
      {"a data value of more than 4096 characters",
       {"run", "long.txt", "--rows", "15", "--columns", "5", "--times", "9"},
       "%P run: \"long.txt\", line 1, column 1: a value of more than 4096 characters",
       {{"long.txt", long_value_data}}},
      {"a FIFO as the data file",
       {"run", "fifo", "--rows", "2", "--columns", "2", "--times", "1"},
       "%P run: \"fifo\": is a FIFO, whose data can be read only once, and a run reads its data "
       "matrix file twice (to check it, then to analyse it); give a file"},
      {"a magnitude the edition's real cannot hold",
       {"run", "tiny.txt", "--rows", "1", "--columns", "2", "--times", "1"},
       std::string(edition::SPACE_LAG_LIMIT == 10
                       ? "%P run: \"tiny.txt\", line 1, column 3: \"1e-330\" is too small: %P "
                         "holds no magnitude below 4.94066e-324 but 0; scale the data"
                       : "%P run: \"tiny.txt\", line 1, column 3: \"1e-40\" is too small: %P "
                         "holds no magnitude below 2.93874e-39 but 0; use varnock"),
       {{"tiny.txt",
         std::string("1 ") + (edition::SPACE_LAG_LIMIT == 10 ? "1e-330" : "1e-40") + "\n"}}},
      {"parameters from an endless file",
       {"run", "data.txt", "--params", "/dev/zero"},
       "%P run: --params: \"/dev/zero\": more than 64 MiB; *"},
      {"a parameter line of more than 4096 characters",
       {"run", "--params", "p.toml"},
       "%P run: \"p.toml\", line 2: line 2 is longer than 4096 characters",
       {{"p.toml", "data = \"data.txt\"\ntitle = \"" + std::string(4100, 't') + "\"\n"}}},
      {"a list for a whole number",
       {"run", "--params", "p.toml"},
       "%P run: \"p.toml\", line 2: rows: a list is no value of rows; lists are for the typed "
       "weights, the barrier strengths and the data files",
       {{"p.toml", "data = \"data.txt\"\nrows = [15]\n"}}},
      {"a list for the title",
       {"run", "--params", "p.toml"},
       "%P run: \"p.toml\", line 1: title: a list is no value of title; lists are for the typed "
       "weights, the barrier strengths and the data files",
       {{"p.toml", "title = [1, 2]\ndata = \"data.txt\"\n"}}},
      {"a title of 81 characters, each of two bytes",
       {"run", "data.txt", "--title", std::string(81 * 2, '\0')},
       "%P run: --title: 81 characters; use at most 80"},
      {"plot of an endless file",
       {"plot", "/dev/zero", "--out", "figs"},
       "%P plot: \"/dev/zero\": more than 64 MiB; *"},
      {"plot: a field of more than 4096 characters",
       {"plot", "r.csv", "--out", "figs"},
       "%P plot: \"r.csv\", line 2: a field of more than 4096 characters",
       {{"r.csv",
         std::string(CSV_HEADER_LINE) + "a,spatial,1,,1," + std::string(5000, 'x') + ",0.5\n"}}},
      {"plot: a spatial lag no run has",
       {"plot", "r.csv", "--out", "figs"},
       "%P plot: \"r.csv\", line 2: the spatial_lag \"2147483647\" is out of range; a run of the "
       "program has spatial_lags 0 to 32767",
       {{"r.csv", std::string(CSV_HEADER_LINE) + "a,spatial,1,,2147483647,coefficient,0.5\n"}}},
      {"plot: a time no run has",
       {"plot", "r.csv", "--out", "figs"},
       "%P plot: \"r.csv\", line 2: the time \"2000000000\" is out of range; a run of the program "
       "has times 1 to 32767",
       {{"r.csv", std::string(CSV_HEADER_LINE) + "a,spatial,2000000000,,1,coefficient,0.5\n"}}},
      {"plot: a lag beyond every whole number it could be read as",
       {"plot", "r.csv", "--out", "figs"},
       "%P plot: \"r.csv\", line 2: the spatial_lag \"4294967297\" is out of range; a run of the "
       "program has spatial_lags 0 to 32767",
       {{"r.csv", std::string(CSV_HEADER_LINE) + "a,spatial,1,,4294967297,coefficient,0.5\n"}}},
      {"plot: lags far beyond the values the CSV holds",
       {"plot", "r.csv", "--out", "figs"},
       "%P plot: \"r.csv\", line 4: the spatial_lag \"30000\" leaves the lags below it without "
       "values; no run writes such a CSV",
       {{"r.csv", std::string(CSV_HEADER_LINE) + "a,spatial,1,,30000,coefficient,0.5\n" +
                      "a,spatial,1,,30000,z,0.5\n" + "a,spatial,2,,30000,coefficient,0.5\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file("data.txt", lattice_data(15, 5, 9));
    for (const auto& [name, contents] : c.files)
      write_file(name, contents);
    std::vector<std::string> args = c.args;
    // A title of two-byte characters (é), made here: the table holds no UTF-8.
    for (std::string& a : args) {
      if (!a.empty() && a[0] == '\0') {
        std::string title;
        for (std::size_t i = 0; i < a.size() / 2; ++i)
          title += "\xc3\xa9";
        a = title;
      }
    }
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    const auto before = snapshot(dir.path());
    const RunResult r = run_program_in(dir.path(), "", 30, VARNOCK_BINARY, args, in_bounded_memory);
    EXPECT_EQ(r.status, EXIT_INPUT_REFUSED) << r.errors;
    std::string expected = named(c.message);
    if (expected.back() == '*') {
      expected.pop_back();
      EXPECT_EQ(r.errors.substr(0, expected.size()), expected) << r.errors;
      EXPECT_EQ(split_lines(r.errors).size(), 1u) << r.errors;
    } else {
      EXPECT_EQ(r.errors, expected + "\n");
    }
    EXPECT_EQ(snapshot(dir.path()), before) << "nothing created or changed";
    EXPECT_FALSE(fs::exists("figs"));
  }
}

// Within the bounds: an 80-character title of two-byte characters, a FIFO as
// the parameter file (read like a file once its writer writes), a CSV with a
// byte-order mark, a panel with no finite value named.
TEST(InputBounds, WhatIsWithinTheBoundsIsTaken) {
  TempDir dir;
  write_file("data.txt", lattice_data(15, 5, 9));
  std::string title;
  for (int i = 0; i < 80; ++i)
    title += "\xc3\xa9";
  RunResult r = run_program_in(dir.path(), "", 30, VARNOCK_BINARY,
                               {"run", "data.txt", "--title", title, "--results", "a.txt",
                                "--spatial-lag", "1", "--temporal-lag", "0"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(read_file("a.txt").find("PROBLEM: " + title + "\n"), std::string::npos);

  ASSERT_EQ(::mkfifo("pipe.toml", 0600), 0);
  std::thread writer([] {
    std::ofstream out("pipe.toml");
    out << "data = \"data.txt\"\nspatial-lag = 1\ntemporal-lag = 0\n";
  });
  r = run_program_in(dir.path(), "", 30, VARNOCK_BINARY,
                     {"run", "--params", "pipe.toml", "--results", "b.txt"});
  writer.join();
  EXPECT_EQ(r.status, 0) << r.errors;

  write_file("bom.csv", "\xef\xbb\xbf" + std::string(CSV_HEADER_LINE) +
                            "a,spatial,1,,0,coefficient,1\n"
                            "a,spatial,1,,1,coefficient,0.5\n"
                            "a,spatial,2,,0,coefficient,nan\n"
                            "a,spatial,2,,1,coefficient,inf\n");
  r = run_program_in(dir.path(), "", 30, VARNOCK_BINARY, {"plot", "bom.csv", "--out", "figs"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(fs::exists("figs/run1_spatial_correlograms.png"));
  EXPECT_NE(r.output.find("run 1: the panel of time 2 has no finite value to draw.\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("time 1 has no finite"), std::string::npos);
}

// With standard output closed, the report goes nowhere: never into a file
// the program opens (a scratch file would take descriptor 1).
TEST(InputBounds, AClosedStandardOutputTakesNoFile) {
  TempDir dir;
  write_file("data.txt", lattice_data(15, 5, 9));
  const RunResult r = run_program_in(
      dir.path(), "", 30, VARNOCK_BINARY,
      {"run", "data.txt", "--scratch", ".", "--spatial-lag", "1", "--temporal-lag", "0"},
      [] { ::close(1); });
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(read_file("Temp1").find("SPATIO-TEMPORAL"), std::string::npos);
  EXPECT_EQ(read_file("Temp1").size() % 8, 0u) << "scratch records only";
}

// A title and a data file name that are not UTF-8 are saved as bytes and read
// back as they were.
TEST(InputBounds, NamesThatAreNotUtf8AreSavedAndReadBack) {
  TempDir dir;
  const std::string latin1 = "caf\xe9.dat";
  write_file(latin1, lattice_data(15, 5, 9));
  RunResult r = run_program_in(dir.path(), "", 30, VARNOCK_BINARY,
                               {"run", latin1, "--title", "r\xe9sum\xe9", "--save-params",
                                "p.toml", "--results", "a.txt", "--spatial-lag", "1",
                                "--temporal-lag", "0"});
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string saved = read_file("p.toml");
  EXPECT_NE(saved.find("data = { bytes = \"636166e92e646174\" }"), std::string::npos) << saved;
  r = run_program_in(dir.path(), "", 30, VARNOCK_BINARY,
                     {"run", "--params", "p.toml", "--results", "b.txt"});
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(read_file("b.txt"), read_file("a.txt"));
}

}  // namespace
}  // namespace varnock::testing
