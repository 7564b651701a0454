// Every file the programs write goes out through the one output path: names
// that clash with an input, another output or a scratch file are refused
// before anything is touched; links, FIFOs and devices are written where they
// belong; a file in use by another run stops the run with its own status; a
// kill or a full disk leaves each file complete or as it was; every input is
// read within its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <csignal>
#include <cstring>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/exit_status.h"
#include "base/profile.h"
#include "helpers/batch_support.h"
#include "helpers/pty_session.h"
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

// The names of a directory (hidden ones too), and what links point to.
std::map<std::string, std::string> entries(const std::string& directory) {
  std::map<std::string, std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(directory)) {
    const std::string name = fs::relative(e.path(), directory).string();
    if (fs::is_symlink(e.symlink_status())) {
      names[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (fs::is_regular_file(e.symlink_status())) {
      names[name] = read_file(e.path().string());
    } else {
      names[name] = "(other)";
    }
  }
  return names;
}

// A small run with everything given, so that standard error holds only what a
// case says, and one run id, so that CSV files of several runs compare.
const std::vector<std::string> SMALL_RUN = {"--rows",         "15", "--columns",      "5",
                                            "--times",        "9",  "--spatial-lag",  "2",
                                            "--temporal-lag", "0",  "--run-id",       "r"};

struct Refused {
  const char* name;
  std::vector<std::string> args;  // after "run data.txt"
  int status;
  std::string message;
  std::function<void()> make = [] {};  // in the run's directory, before it
};

// A name that clashes, or that the system would refuse to write, is refused
// with one line and its status; nothing is created or changed.
TEST(OutputFaults, OutputsThatCannotBeWrittenAreRefusedBeforeAnythingIsTouched) {
  const Refused cases[] = {
      {"a figure over the results file",
       {"--results", "figs/run1_spatial_correlograms.svg", "--plot", "figs"},
       EXIT_INPUT_REFUSED,
       "%P run: --plot: \"figs/run1_spatial_correlograms.svg\" is also the file of --results",
       [] { fs::create_directory("figs"); }},
      {"a figure over the data file",
       {"--plot", "."},
       EXIT_INPUT_REFUSED,
       "%P run: --plot: \"./run1_lattice_maps.png\" is the data matrix file",
       [] { fs::rename("data.txt", "run1_lattice_maps.png"); }},
      {"a dangling link to the CSV",
       {"--results", "r.out", "--csv", "new.csv"},
       EXIT_INPUT_REFUSED,
       "%P run: --csv: \"new.csv\" is also the file of --results",
       [] { fs::create_symlink("new.csv", "r.out"); }},
      {"a dangling link to a scratch file",
       {"--results", "r.out", "--scratch", "."},
       EXIT_INPUT_REFUSED,
       "%P run: --results: \"r.out\" is a scratch file (Temp1, Temp2)",
       [] { fs::create_symlink("Temp1", "r.out"); }},
      {"the CSV as standard output beside the results",
       {"--csv", "-"},
       EXIT_INPUT_REFUSED,
       "%P run: --csv: \"-\" is also the file of --results"},
      {"the saved parameters over the parameter file",
       {"--params", "p.toml", "--save-params", "sub/../p.toml"},
       EXIT_INPUT_REFUSED,
       "%P run: --save-params: \"sub/../p.toml\" is the parameter file read",
       [] {
         fs::create_directory("sub");
         write_file("p.toml", "rows = 15\n");
       }},
      {"the CSV in a missing directory",
       {"--results", "res.txt", "--csv", "missing/x.csv"},
       EXIT_CANNOT_WRITE,
       "%P run: --csv: \"missing/x.csv\" cannot be written (No such file or directory)"},
      {"the saved parameters under a file",
       {"--save-params", "data.txt/p.toml"},
       EXIT_CANNOT_WRITE,
       "%P run: --save-params: \"data.txt/p.toml\" cannot be written (Not a directory)"},
      {"the results in a missing directory",
       {"--results", "missing/res.txt"},
       EXIT_CANNOT_WRITE,
       "%P run: --results: \"missing/res.txt\" cannot be written (No such file or directory)"},
      {"the CSV is a directory",
       {"--csv", "sub"},
       EXIT_INPUT_REFUSED,
       "%P run: --csv: \"sub\" is a directory",
       [] { fs::create_directory("sub"); }},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file("data.txt", lattice_data(15, 5, 9));
    write_file("res.txt", "earlier results\n");
    c.make();
    const auto before = entries(dir.path());
    std::vector<std::string> args = {"run", fs::exists("data.txt") ? "data.txt" : "run1_lattice_maps.png"};
    args.insert(args.end(), SMALL_RUN.begin(), SMALL_RUN.end());
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run_program_in(dir.path(), "", 20, VARNOCK_BINARY, args);
    EXPECT_EQ(r.status, c.status) << r.errors;
    EXPECT_EQ(r.errors, named(c.message) + "\n");
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(entries(dir.path()), before) << "nothing created or changed";
  }
}

// Each kind of name is written where it belongs, and what stands there stays
// of its kind: a link stays a link (its file replaced), a FIFO and a device
// are written in place, "-" is standard output; the data file beside a CSV
// named like its old partial file is never touched.
TEST(OutputFaults, EachKindOfOutputNameIsWrittenWhereItBelongs) {
  TempDir dir;
  write_file("data.txt", lattice_data(15, 5, 9));
  auto run = [&](std::vector<std::string> extra, const std::string& data = "data.txt") {
    std::vector<std::string> args = {"run", data};
    args.insert(args.end(), SMALL_RUN.begin(), SMALL_RUN.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return run_program_in(dir.path(), "", 30, VARNOCK_BINARY, args);
  };
  const RunResult reference = run({"--results", "ref.txt", "--csv", "ref.csv"});
  ASSERT_EQ(reference.status, 0) << reference.errors;
  const std::string csv = read_file("ref.csv");

  // The data file named as the CSV's old partial file.
  fs::copy_file("data.txt", "res.partial");
  RunResult r = run({"--csv", "res", "--results", "o.out"}, "res.partial");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(read_file("res.partial"), read_file("data.txt"));

  // A link to a regular file: the link stays, its file is replaced.
  write_file("real.csv", "old\n");
  fs::create_symlink("real.csv", "link.csv");
  r = run({"--results", "a.txt", "--csv", "link.csv"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(fs::is_symlink("link.csv"));
  EXPECT_EQ(read_file("real.csv"), csv);

  // A FIFO, read by another process while the run writes it.
  ASSERT_EQ(::mkfifo("pipe.csv", 0600), 0);
  std::string through_pipe;
  std::thread reader([&] { through_pipe = read_file(dir.path() + "/pipe.csv"); });
  r = run({"--results", "b.txt", "--csv", "pipe.csv"});
  reader.join();
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(through_pipe, csv);
  EXPECT_TRUE(fs::is_fifo("pipe.csv"));

  // A character device (a null device made here, when the test may make one).
  if (::mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0) {
    r = run({"--results", "c.txt", "--csv", "null"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(fs::is_character_file("null")) << "the device is not replaced by a file";
  }

  // "-": the CSV on standard output, the results in their file.
  r = run({"--results", "d.txt", "--csv", "-"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.output, csv);
  EXPECT_EQ(read_file("d.txt"), read_file("ref.txt"));

  // Nothing is left beside the outputs.
  for (const auto& [name, contents] : entries(dir.path()))
    EXPECT_NE(name[0], '.') << name;
}

// A link or a FIFO planted under a figure's name is never written through.
TEST(OutputFaults, AFigureNameHeldByALinkOrAFifoIsNotWrittenThrough) {
  TempDir dir;
  write_file("data.txt", lattice_data(15, 5, 9));
  write_file("private.txt", "someone's file\n");
  fs::create_directory("figs");
  fs::create_symlink("../private.txt", "figs/run1_spatial_correlograms.png");
  ASSERT_EQ(::mkfifo("figs/run1_lattice_maps.svg", 0600), 0);
  std::vector<std::string> args = {"run",    "data.txt", "--results", "res.txt",
                                   "--plot", "figs",     "--format",  "png,svg,pdf"};
  args.insert(args.end(), SMALL_RUN.begin(), SMALL_RUN.end());
  const RunResult r = run_program_in(dir.path(), "", 30, VARNOCK_BINARY, args);
  EXPECT_EQ(r.status, EXIT_CANNOT_WRITE) << r.errors;
  EXPECT_NE(r.errors.find("Figures not written: cannot write figs/run1_"), std::string::npos)
      << r.errors;
  EXPECT_EQ(read_file("private.txt"), "someone's file\n");
  EXPECT_TRUE(fs::is_fifo("figs/run1_lattice_maps.svg"));
}

// Whether another process holds the lock of `path` (the output path's lock).
bool locked_by_another(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

// A second run naming an output that another run holds, by any spelling and
// from another directory, stops at once with its own status and writes
// nothing; the holder's file is whole when it ends.
TEST(OutputFaults, AnOutputInUseByAnotherRunStopsTheSecondAtOnce) {
  TempDir dir;
  for (const char* d : {"one", "two", "sub"}) {
    fs::create_directory(d);
    write_file(std::string(d) + "/data.txt", lattice_data(15, 5, 9));
  }
  ASSERT_EQ(::mkfifo("one/pipe", 0600), 0);
  // The first run holds the shared CSV while it waits for a reader of its
  // results, written to a FIFO.
  std::vector<std::string> first = {"run", "data.txt", "--results", "pipe", "--csv",
                                    "../shared.csv"};
  first.insert(first.end(), SMALL_RUN.begin(), SMALL_RUN.end());
  RunResult first_result;
  std::thread holder([&] {
    first_result = run_program_in(dir.path() + "/one", "", 30, VARNOCK_BINARY, first);
  });
  for (int i = 0; i < 500 && !locked_by_another("shared.csv"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(locked_by_another("shared.csv"));

  struct Case {
    const char* name;
    std::vector<std::string> outputs;
    std::string message;
  } cases[] = {
      {"the CSV by another spelling",
       {"--results", "r.txt", "--csv", "../sub/../shared.csv"},
       "%P run: --csv: \"../sub/../shared.csv\" is in use by another run"},
      {"the CSV as the results file",
       {"--results", "../shared.csv"},
       "%P run: --results: \"../shared.csv\" is in use by another run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = entries(dir.path() + "/two");
    std::vector<std::string> args = {"run", "data.txt"};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    args.insert(args.end(), SMALL_RUN.begin(), SMALL_RUN.end());
    const RunResult r = run_program_in(dir.path() + "/two", "", 20, VARNOCK_BINARY, args);
    EXPECT_EQ(r.status, EXIT_IN_USE) << r.errors;
    EXPECT_EQ(r.errors, named(c.message) + "\n");
    EXPECT_EQ(entries(dir.path() + "/two"), before);
  }
  const std::string results = read_file("one/pipe");  // lets the first run go on
  holder.join();
  EXPECT_EQ(first_result.status, 0) << first_result.errors;
  EXPECT_NE(results.find("SPATIO-TEMPORAL AUTOCORRELATION"), std::string::npos);
  // The CSV is the first run's, whole.
  std::vector<std::string> alone = {"run", "data.txt", "--results", "r.txt", "--csv", "alone.csv"};
  alone.insert(alone.end(), SMALL_RUN.begin(), SMALL_RUN.end());
  ASSERT_EQ(run_program_in(dir.path() + "/sub", "", 30, VARNOCK_BINARY, alone).status, 0);
  EXPECT_EQ(read_file("shared.csv"), read_file("sub/alone.csv"));
}

// A 20 x 20 x 20 lattice of its own values for each seed.
std::string large_data(unsigned seed) {
  std::string text;
  unsigned state = seed * 2654435761u + 1;
  for (int t = 0; t < 20; ++t) {
    for (int r = 0; r < 20; ++r) {
      for (int c = 0; c < 20; ++c) {
        state = state * 1103515245u + 12345u;
        text += std::to_string(10 + (state >> 16) % 6000 / 100.0) + (c < 19 ? " " : "\n");
      }
    }
    text += "\n";
  }
  return text;
}

const std::vector<std::string> FIGURE_RUN = {"--temporal-lag", "3", "--spatial-lag", "5",
                                             "--run-id", "f", "--results", "res.txt",
                                             "--plot", "figs", "--format", "png,svg,pdf"};

// Whether a figure file is whole: its format's own ending.
bool complete_figure(const std::string& path) {
  const std::string bytes = read_file(path);
  auto ends_with = [&](const std::string& end) {
    return bytes.size() >= end.size() && bytes.compare(bytes.size() - end.size(), end.size(), end) == 0;
  };
  if (path.ends_with(".png")) return ends_with(std::string("IEND\xae\x42\x60\x82", 8));
  if (path.ends_with(".svg")) return ends_with("</svg>\n");
  return ends_with("%%EOF\n");
}

// A run stopped by SIGTERM while it draws leaves each figure whole: the one of
// an earlier run, or its own.
TEST(OutputFaults, ATerminatedRunLeavesEveryFigureWholeOrAsItWas) {
  TempDir dir;
  write_file("data.txt", large_data(1));
  std::vector<std::string> args = {"run", "data.txt"};
  args.insert(args.end(), FIGURE_RUN.begin(), FIGURE_RUN.end());
  ASSERT_EQ(run_program_in(dir.path(), "", 60, VARNOCK_BINARY, args).status, 0);
  const auto earlier = entries(dir.path() + "/figs");
  ASSERT_EQ(earlier.size(), 12u);
  int replaced = 0, kept = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    write_file("data.txt", large_data(2 + round));
    // The program's process tells its number through a pipe before it starts.
    int pid_pipe[2];
    ASSERT_EQ(::pipe(pid_pipe), 0);
    std::thread killer([&] {
      pid_t child = 0;
      if (::read(pid_pipe[0], &child, sizeof child) != sizeof child) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(60 + 80 * round));
      ::kill(child, SIGTERM);
    });
    const RunResult r = run_program_in(dir.path(), "", 60, VARNOCK_BINARY, args, [&] {
      const pid_t self = ::getpid();
      if (::write(pid_pipe[1], &self, sizeof self) != sizeof self) _exit(99);
      ::close(pid_pipe[0]);
      ::close(pid_pipe[1]);
    });
    killer.join();
    ::close(pid_pipe[0]);
    ::close(pid_pipe[1]);
    EXPECT_TRUE(r.status == 0 || r.status == 128 + SIGTERM) << r.status << r.errors;
    for (const auto& [name, contents] : entries(dir.path() + "/figs")) {
      EXPECT_NE(name[0], '.') << "a temporary left: " << name;
      EXPECT_TRUE(complete_figure(dir.path() + "/figs/" + name)) << name;
      (earlier.at(name) == contents ? kept : replaced) += 1;
    }
  }
  EXPECT_GT(kept, 0);
}

// Writes beyond `bytes` fail as on a full disk (the file-size limit, with its
// signal ignored: the write reports EFBIG).
std::function<void()> file_size_limit(rlim_t bytes) {
  return [bytes] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  };
}

// On a full disk each output is whole or as it was, and the run says why.
TEST(OutputFaults, AFullDiskLeavesEveryOutputWholeOrAsItWas) {
  TempDir dir;
  write_file("data.txt", large_data(1));
  std::vector<std::string> args = {"run", "data.txt"};
  args.insert(args.end(), FIGURE_RUN.begin(), FIGURE_RUN.end());
  ASSERT_EQ(run_program_in(dir.path(), "", 60, VARNOCK_BINARY, args).status, 0);
  const auto earlier = entries(dir.path() + "/figs");

  // The figures: the small ones fit, the lattice maps' SVG does not.
  write_file("data.txt", large_data(2));
  RunResult r = run_program_in(dir.path(), "", 60, VARNOCK_BINARY, args, file_size_limit(400000));
  EXPECT_EQ(r.status, EXIT_CANNOT_WRITE) << r.errors;
  EXPECT_NE(r.errors.find("Figures not written: cannot write figs/run1_lattice_maps.svg: " +
                          std::string(std::strerror(EFBIG))),
            std::string::npos)
      << r.errors;
  const auto after = entries(dir.path() + "/figs");
  EXPECT_EQ(after.size(), earlier.size()) << "no temporary left";
  EXPECT_EQ(after.at("run1_lattice_maps.svg"), earlier.at("run1_lattice_maps.svg"));
  EXPECT_NE(after.at("run1_lattice_maps.png"), earlier.at("run1_lattice_maps.png"));

  // The saved parameters and the CSV: not written, the earlier files kept.
  // One time of 20 x 20 with permutation p-values at every lag: a scratch
  // file fits in 9000 bytes, the CSV does not; the results go to standard
  // output, which the limit does not bound.
  write_file("data.txt", lattice_data(20, 20, 1));
  write_file("p.toml", "# earlier\n");
  write_file("out.csv", "earlier\n");
  for (const auto& [option, name, limit] :
       {std::tuple{"--save-params", "p.toml", 64}, std::tuple{"--csv", "out.csv", 9000}}) {
    SCOPED_TRACE(option);
    std::vector<std::string> small = {"run",           "data.txt", option,           name,
                                      "--spatial-lag", "10",       "--temporal-lag", "0",
                                      "--permutations", "9"};
    r = run_program_in(dir.path(), "", 60, VARNOCK_BINARY, small,
                       file_size_limit(static_cast<rlim_t>(limit)));
    const std::string reason = std::strerror(EFBIG);
    if (std::string(option) == "--save-params") {
      EXPECT_EQ(r.status, EXIT_CANNOT_WRITE) << r.errors;
      EXPECT_NE(r.errors.find("--save-params: \"p.toml\" cannot be written (" + reason + ")"),
                std::string::npos)
          << r.errors;
      EXPECT_EQ(r.output, "") << "stopped before the run";
    } else {
      EXPECT_EQ(r.status, EFBIG) << r.errors;  // a run-time error: the system's number
      // The console edition names the file (the compact edition's report is one line).
      if (std::string(edition::PROGRAM_NAME) == "varnock") {
        EXPECT_NE(r.errors.find("in writing to the file \"out.csv\""), std::string::npos)
            << r.errors;
      }
    }
    EXPECT_EQ(read_file("p.toml"), "# earlier\n");
    EXPECT_EQ(read_file("out.csv"), "earlier\n");
    for (const auto& entry : fs::directory_iterator("."))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

// Under a shell's file-size limit the signal ends the run (its default
// action, as the shell expects), and the outputs it was writing are left as
// they were: no hidden temporary beside them.
TEST(OutputFaults, TheFileSizeSignalLeavesNoTemporary) {
  TempDir dir;
  write_file("data.txt", large_data(1));
  write_file("res.txt", "an earlier run\n");
  const RunResult r = run_program_in(dir.path(), "", 60, VARNOCK_BINARY,
                                     {"run", "data.txt", "--results", "res.txt"}, [] {
                                       std::signal(SIGXFSZ, SIG_DFL);
                                       const rlimit limit{2048, 2048};
                                       ::setrlimit(RLIMIT_FSIZE, &limit);
                                     });
  EXPECT_EQ(r.status, 128 + SIGXFSZ) << r.errors;
  EXPECT_EQ(read_file("res.txt"), "an earlier run\n");
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary left: " << entry.path();
}

// The interactive program's --csv is checked as run's outputs are: at the
// start against the scratch files and where it can be written, and against the
// data and results files when they are named (the question comes again).
TEST(OutputFaults, TheInteractiveCsvFileIsCheckedToo) {
  struct Case {
    const char* name;
    std::string csv;
    std::string input;
    int status;
    std::string output;  // found in standard output; "" for none
    std::string errors;  // standard error
  } cases[] = {
      {"a scratch file", "Temp1", "", EXIT_INPUT_REFUSED, "",
       "%P: --csv: \"Temp1\" is a scratch file (Temp1, Temp2)\n"},
      {"a missing directory", "missing/x.csv", "", EXIT_CANNOT_WRITE, "",
       "%P: --csv: \"missing/x.csv\" cannot be written (No such file or directory)\n"},
      {"the data file", "./data.txt", "data.txt\n", EXIT_END_OF_INPUT,
       "Name of data matrix file? Data matrix file must not be the CSV file (--csv); give "
       "another name.\nName of data matrix file? ",
       "\n%P: the input ended where an answer was awaited; the program stops.\n"},
      {"the results file", "res.txt", "data.txt\nres.txt\n", EXIT_END_OF_INPUT,
       "Name of results file? Results file must not be the CSV file (--csv); give another "
       "name.\nName of results file? ",
       "\n%P: the input ended where an answer was awaited; the program stops.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file("data.txt", lattice_data(15, 5, 9));
    write_file("res.txt", "earlier results\n");
    const RunResult r =
        run_program_in(dir.path(), c.input, 20, VARNOCK_BINARY, {"--csv", c.csv});
    EXPECT_EQ(r.status, c.status) << r.errors;
    EXPECT_EQ(r.errors, named(c.errors));
    if (c.output.empty()) {
      EXPECT_EQ(r.output, "");
    } else {
      EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
    }
    EXPECT_EQ(read_file("data.txt"), lattice_data(15, 5, 9));
    EXPECT_EQ(read_file("res.txt"), "earlier results\n");
  }
}

// A run stopped by the scratch files' lock writes nothing, not even its saved
// parameters: they are written once every lock is taken.
TEST(OutputFaults, ARunStoppedByTheScratchLockSavesNoParameters) {
  TempDir dir;
  write_file("data.txt", lattice_data(15, 5, 9));
  PtySession holder(dir.path());
  ASSERT_TRUE(holder.wait_for_screen("Name of data matrix file?")) << holder.screen().text();
  std::vector<std::string> args = {"run", "data.txt", "--scratch", ".", "--save-params",
                                   "p.toml", "--csv", "out.csv", "--results", "r.txt"};
  args.insert(args.end(), SMALL_RUN.begin(), SMALL_RUN.end());
  const RunResult r = run_program_in(dir.path(), "", 20, VARNOCK_BINARY, args);
  EXPECT_EQ(r.status, EXIT_IN_USE) << r.errors;
  for (const char* name : {"p.toml", "out.csv", "r.txt"})
    EXPECT_FALSE(fs::exists(name)) << name;
}

TEST(OutputFaults, HelpListsTheExitStatuses) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"run", "--help"}, {"plot", "--help"}}) {
    const RunResult r = run_program_in(".", "", 20, VARNOCK_BINARY, args);
    EXPECT_NE(r.output.find("73 an output cannot be written"), std::string::npos);
    EXPECT_NE(r.output.find("75 the scratch files or an output in use by another run"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace varnock::testing
