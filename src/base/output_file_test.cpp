#include "base/output_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "helpers/scripted_console.h"

namespace varnock {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;
using Kind = OutputTarget::Kind;

// The names in the current directory, hidden ones included.
std::vector<std::string> names_here() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Plans, claims and writes one version of `name`.
bool write_output(const std::string& name, const std::string& text, int& error) {
  OutputTarget target;
  OutputProblem problem;
  if (!plan_output(name, target, problem)) {
    error = problem.error;
    return false;
  }
  OutputFile out(target);
  if (out.claim(error) != OutputFile::Claim::TAKEN) return false;
  return out.begin(error) && out.write(text, error) && out.commit(error);
}

struct KindCase {
  const char* name;
  std::function<void()> make;  // sets up "out" (and whatever it points to)
  Kind kind;
  const char* path;  // the file the output replaces or makes
};

TEST(OutputPath, EachKindOfNameIsWrittenWhereItBelongs) {
  const KindCase cases[] = {
      {"no file yet", [] {}, Kind::ABSENT, "out"},
      {"a regular file", [] { write_file("out", "old\n"); }, Kind::REGULAR, "out"},
      {"a link to a regular file",
       [] {
         write_file("real", "old\n");
         fs::create_symlink("real", "out");
       },
       Kind::REGULAR, "real"},
      {"a link to no file yet", [] { fs::create_symlink("later", "out"); }, Kind::ABSENT, "later"},
      {"a link to a link", [] {
         write_file("real", "old\n");
         fs::create_symlink("real", "middle");
         fs::create_symlink("middle", "out");
       },
       Kind::REGULAR, "real"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make();
    OutputTarget target;
    OutputProblem problem;
    ASSERT_TRUE(plan_output("out", target, problem)) << problem.reason;
    EXPECT_EQ(target.kind, c.kind);
    EXPECT_EQ(target.path, c.path);
    const auto before = names_here();
    int error = 0;
    ASSERT_TRUE(write_output("out", "new\n", error)) << std::strerror(error);
    EXPECT_EQ(read_file("out"), "new\n");
    EXPECT_EQ(read_file(c.path), "new\n");
    // A link stays a link; nothing but the written file is left beside it.
    if (std::string(c.path) != "out") {
      EXPECT_TRUE(fs::is_symlink("out"));
    }
    auto after = names_here();
    auto expected = before;
    if (c.kind == Kind::ABSENT) {
      expected.push_back(c.path);
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(after, expected);
  }
}

TEST(OutputPath, AReplacedFileKeepsItsPermissions) {
  TempDir dir;
  write_file("out", "old\n");
  ::chmod("out", 0640);
  int error = 0;
  ASSERT_TRUE(write_output("out", "new\n", error));
  struct stat st {};
  ASSERT_EQ(::stat("out", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(OutputPath, StreamsAreWrittenInPlace) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  OutputTarget target;
  OutputProblem problem;
  ASSERT_TRUE(plan_output("fifo", target, problem));
  EXPECT_EQ(target.kind, Kind::IN_PLACE);
  std::string got;
  std::thread reader([&] { got = read_file("fifo"); });
  int error = 0;
  ASSERT_TRUE(write_output("fifo", "through the pipe\n", error)) << std::strerror(error);
  reader.join();
  EXPECT_EQ(got, "through the pipe\n");
  EXPECT_TRUE(fs::is_fifo("fifo"));

  ASSERT_TRUE(plan_output("/dev/null", target, problem));
  EXPECT_EQ(target.kind, Kind::IN_PLACE);
  ASSERT_TRUE(write_output("/dev/null", "nothing\n", error));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  ASSERT_TRUE(plan_output("-", target, problem));
  EXPECT_EQ(target.kind, Kind::STANDARD_OUTPUT);
}

TEST(OutputPath, NamesThatCannotBeWrittenAreRefusedBeforeAnythingIsTouched) {
  TempDir dir;
  fs::create_directory("sub");
  {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "sock");
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(s);
  }
  write_file("file", "x");
  fs::create_symlink("sub", "link-to-dir");
  struct Case {
    const char* name;
    std::string reason;
    bool refused_name;
  } cases[] = {
      {"sub", "is a directory", true},
      {"link-to-dir", "is a directory", true},
      {"sock", "is a socket", true},
      {"missing/out", std::strerror(ENOENT), false},
      {"file/out", std::strerror(ENOTDIR), false},
      {"", std::strerror(ENOENT), false},
  };
  const auto before = names_here();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputTarget target;
    OutputProblem problem;
    EXPECT_FALSE(plan_output(c.name, target, problem));
    EXPECT_EQ(problem.reason, c.reason);
    EXPECT_EQ(problem.refused_name, c.refused_name);
  }
  EXPECT_EQ(names_here(), before);
  if (::geteuid() != 0) {
    fs::create_directory("locked");
    ::chmod("locked", 0500);
    OutputTarget target;
    OutputProblem problem;
    EXPECT_FALSE(plan_output("locked/out", target, problem));
    EXPECT_EQ(problem.error, EACCES);
  }
}

TEST(OutputPath, IdentitiesCompareEverySpellingAndLinksToFilesNotMadeYet) {
  TempDir dir;
  fs::create_directory("sub");
  write_file("data", "1\n");
  fs::create_symlink("data", "data-link");
  fs::create_symlink("new.csv", "r.out");  // dangling
  fs::create_symlink("Temp1", "t.out");    // dangling, to a scratch file not made yet
  struct Case {
    const char* output;
    const char* other;
    bool clash;
  } cases[] = {
      {"data", "./data", true},
      {"sub/../data", "data", true},
      {"data-link", "data", true},
      {"data", "data-link", true},
      {"r.out", "new.csv", true},
      {"new.csv", "r.out", true},
      {"t.out", "Temp1", true},
      {"./sub/x", "sub/x", true},
      {"sub/x", "x", false},
      {"data", "sub", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " / " + c.other);
    OutputTarget target;
    OutputProblem problem;
    ASSERT_TRUE(plan_output(c.output, target, problem)) << problem.reason;
    EXPECT_EQ(output_writes(target, c.other), c.clash);
    OutputTarget other;
    if (plan_output(c.other, other, problem)) {
      EXPECT_EQ(same_output(target, other), c.clash);
    }
  }
}

TEST(OutputPath, ASecondClaimOfTheSameFileFindsItInUse) {
  TempDir dir;
  fs::create_directory("sub");
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "existing file" : "no file yet");
    if (exists) write_file("shared", "old\n");
    OutputTarget a, b;
    OutputProblem problem;
    ASSERT_TRUE(plan_output("shared", a, problem));
    ASSERT_TRUE(plan_output("sub/../shared", b, problem));
    OutputFile first(a), second(b);
    int error = 0;
    ASSERT_EQ(first.claim(error), OutputFile::Claim::TAKEN);
    EXPECT_EQ(second.claim(error), OutputFile::Claim::IN_USE);
    // Still in use after the first has replaced the file, and after a second
    // version.
    for (int version = 0; version < 2; ++version) {
      ASSERT_TRUE(first.begin(error) && first.write("v\n", error) && first.commit(error));
      OutputFile third(b);
      EXPECT_EQ(third.claim(error), OutputFile::Claim::IN_USE);
    }
  }
  // Released with the first: taken again.
  OutputTarget a;
  OutputProblem problem;
  ASSERT_TRUE(plan_output("shared", a, problem));
  OutputFile again(a);
  int error = 0;
  EXPECT_EQ(again.claim(error), OutputFile::Claim::TAKEN);
}

TEST(OutputPath, AnAbandonedVersionLeavesTheFileAsItWas) {
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "existing file" : "no file yet");
    TempDir dir;
    if (exists) write_file("out", "old\n");
    const auto before = names_here();
    {
      OutputTarget target;
      OutputProblem problem;
      ASSERT_TRUE(plan_output("out", target, problem));
      OutputFile out(target);
      int error = 0;
      ASSERT_EQ(out.claim(error), OutputFile::Claim::TAKEN);
      ASSERT_TRUE(out.begin(error) && out.write("half", error));
      out.abandon();
      ASSERT_TRUE(out.begin(error) && out.write("half again", error));
    }
    EXPECT_EQ(names_here(), before);
    if (exists) {
      EXPECT_EQ(read_file("out"), "old\n");
    }
  }
}

// Runs `body` in a child that then waits to be killed, and kills it with `signal`.
void in_killed_child(const std::function<void()>& body, int signal) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    if (::write(ready[1], "x", 1) != 1) _exit(3);
    for (;;)
      ::pause();
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::kill(child, signal);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(OutputPath, AKilledWriterLeavesEachFileCompleteOrAsItWas) {
  TempDir dir;
  write_file("kept", "complete\n");
  in_killed_child(
      [] {
        OutputTarget target;
        OutputProblem problem;
        plan_output("kept", target, problem);
        static OutputFile out(target);
        int error = 0;
        out.claim(error);
        out.begin(error);
        out.write("cut", error);
      },
      SIGKILL);
  EXPECT_EQ(read_file("kept"), "complete\n");
  // Nothing can remove a killed program's temporary: it stays hidden beside.
  for (const std::string& name : names_here()) {
    if (name == "kept") continue;
    EXPECT_EQ(name.rfind(".kept.", 0), 0u) << name;
    fs::remove(name);
  }

  // A signal the program handles: the temporaries are removed, a streaming
  // output keeps what it holds.
  in_killed_child(
      [] {
        struct sigaction action {};
        action.sa_handler = [](int) {
          finish_outputs_from_signal();
          _exit(1);
        };
        sigaction(SIGTERM, &action, nullptr);
        OutputTarget a, b;
        OutputProblem problem;
        plan_output("kept", a, problem);
        plan_output("streamed", b, problem);
        static OutputFile kept(a), streamed(b);
        int error = 0;
        kept.claim(error);
        kept.begin(error);
        kept.write("cut", error);
        streamed.set_streaming(true);
        streamed.claim(error);
        streamed.begin(error);
        streamed.write("line 1\n", error);
      },
      SIGTERM);
  EXPECT_EQ(read_file("kept"), "complete\n");
  EXPECT_EQ(read_file("streamed"), "line 1\n");
  EXPECT_EQ(names_here(), (std::vector<std::string>{"kept", "streamed"}));
}

TEST(OutputPath, AFullDiskLeavesTheFileAsItWas) {
  TempDir dir;
  write_file("kept", "complete\n");
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    OutputTarget target;
    OutputProblem problem;
    plan_output("kept", target, problem);
    OutputFile out(target);
    int error = 0;
    out.claim(error);
    out.begin(error);
    const bool written = out.write(std::string(10000, 'x'), error);
    out.abandon();
    if (written) _exit(1);
    _exit(error == EFBIG ? 0 : 2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(read_file("kept"), "complete\n");
  EXPECT_EQ(names_here(), std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace varnock
