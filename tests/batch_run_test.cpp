// `varnock run` against the interactive program: for each parameter set the
// interactive program is driven through a pipe (once as it is, once with
// --csv) and `run` is given the same parameters as options. The results
// files and the scratch files must be the same bytes, the two CSV files the
// same, every CSV number the number the results file prints (read back by
// python3's csv module), and the notes of the reconciliation the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/profile.h"
#include "helpers/batch_support.h"
#include "helpers/pty_session.h"
#include "helpers/run_binary.h"
#include "run/run_description.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

// One parameter as the dialogue takes it (change item, answer, and a typed
// line after the dialogue for weights and barriers) and as `run` takes it.
struct Setting {
  int item;
  std::string answer;
  std::string typed;  // typed after the dialogue (weights, barrier strengths)
  std::vector<std::string> options;
};

// The dialogue's codes, from its listing ("1=rook; 2=bishop; ...").
Setting pattern(const std::string& word) {
  const char* words[] = {"rook", "bishop", "queen", "square", "across-rows", "down-rows", "besag"};
  int code = 0;
  for (int i = 0; i < 7; ++i)
    if (word == words[i]) code = i + 1;
  return {5, std::to_string(code), "", {"--pattern", word}};
}
Setting transform(const std::string& word) {
  const char* words[] = {"none", "logistic", "monomolecular", "arcsine", "log", "square", "sqrt"};
  int code = 0;
  for (int i = 0; i < 7; ++i)
    if (word == words[i]) code = i;
  return {10, std::to_string(code), "", {"--transform", word}};
}
Setting weights(const std::string& word) {
  const int code = word == "binary" ? 1 : word == "inverse" ? 2 : 3;
  return {9, std::to_string(code), "", {"--weights", word}};
}
// Typed weights: the dialogue reads them separated by blanks.
Setting typed_weights(const std::string& list) {
  std::string typed = list;
  for (char& c : typed)
    if (c == ',') c = ' ';
  return {9, "4", typed, {"--weights", list}};
}
Setting barriers(const std::string& list) {
  std::string typed = list;
  for (char& c : typed)
    if (c == ',') c = ' ';
  return {11, "1", typed, {"--barriers", list}};
}
Setting spatial_lag(int n) {
  return {6, std::to_string(n), "", {"--spatial-lag", std::to_string(n)}};
}
Setting temporal_lag(int n) {
  return {7, std::to_string(n), "", {"--temporal-lag", std::to_string(n)}};
}
Setting asymptote(const std::string& x) {
  return {8, x, "", {"--asymptote", x}};
}
Setting title(const std::string& text) {
  return {4, text, "", {"--title", text}};
}
const Setting TEMPORAL_DIFF{12, "1", "", {"--temporal-diff"}};
const Setting SPATIAL_DIFF{13, "1", "", {"--spatial-diff"}};

struct ParameterCase {
  const char* name;
  std::vector<Setting> settings;
  int rows = 15, columns = 5, times = 9;  // the data file's lattice; `run` takes it from the file
  bool append = false;
};

const ParameterCase CASES[] = {
    {"defaults", {}},
    {"bishop-inverse-space-time",
     {pattern("bishop"), spatial_lag(2), weights("inverse"), transform("none"), temporal_lag(2)}},
    {"queen-inverse-square-monomolecular",
     {pattern("queen"), weights("inverse-square"), transform("monomolecular"), asymptote("80"),
      temporal_lag(0)}},
    {"square-typed-weights-log",
     {pattern("square"), typed_weights("1,0.5,0.25,0.125"), transform("log"), temporal_lag(1)}},
    {"across-rows-barriers-sqrt",
     {pattern("across-rows"), spatial_lag(2), barriers("1,0.5,0.25,1,2"), transform("sqrt"),
      temporal_lag(0)}},
    {"down-rows-temporal-diff-square",
     {pattern("down-rows"), TEMPORAL_DIFF, temporal_lag(2), transform("square")}},
    {"besag-lowered-lag-arcsine",
     {pattern("besag"), spatial_lag(8), transform("arcsine"), asymptote("100"), temporal_lag(0)},
     6,
     6,
     5},
    {"spatial-diff-title",
     {SPATIAL_DIFF, weights("inverse"), title("Field 3, \"north\" plots"), temporal_lag(1),
      transform("none")}},
    {"both-differencings-typed-weights-barriers",
     {pattern("queen"), TEMPORAL_DIFF, SPATIAL_DIFF, typed_weights("1,1,0.5,0.25"),
      barriers("1,1,0.5,1,1"), temporal_lag(2)}},
    // Both lag orders lowered with notes; the weights typed for order 10, of
    // which the lowered order takes the first.
    {"lowered-lags-typed-weights",
     {spatial_lag(10), temporal_lag(9),
      typed_weights("1,0.9,0.8,0.7,0.6,0.5,0.4,0.3,0.2,0.1,0.05")}},
    {"append", {pattern("rook"), transform("none"), temporal_lag(0)}, 15, 5, 9, true},
    {"logistic-asymptote-with-exponent",
     {transform("logistic"), asymptote("8E1"), temporal_lag(3), spatial_lag(2)}},
    {"spatial-lag-0-spatial-diff-typed-weights",
     {spatial_lag(0), SPATIAL_DIFF, typed_weights("1,0.5"), temporal_lag(0)}},
    // One time: the temporal lag order 1 is lowered to -1, the purely spatial path.
    {"one-time", {pattern("queen"), temporal_lag(1), spatial_lag(2)}, 4, 4, 1},
};

std::string dialogue_input(const ParameterCase& c) {
  std::vector<Setting> settings;
  if (c.rows != 15) settings.push_back({1, std::to_string(c.rows), "", {}});
  if (c.columns != 5) settings.push_back({2, std::to_string(c.columns), "", {}});
  if (c.times != 9) settings.push_back({3, std::to_string(c.times), "", {}});
  settings.insert(settings.end(), c.settings.begin(), c.settings.end());

  std::string input = std::string("data.txt\nres.txt\n") + (c.append ? "A" : "O") + "\n";
  if (settings.empty()) {
    input += "n\n";
  } else {
    input += "y\n";
    for (std::size_t i = 0; i < settings.size(); ++i) {
      input += std::to_string(settings[i].item) + "\n" + settings[i].answer + "\n";
      input += i + 1 < settings.size() ? "y\n" : "n\n";
    }
  }
  // The weights are asked before the barrier strengths.
  for (int item : {9, 11})
    for (const Setting& s : settings)
      if (s.item == item && !s.typed.empty()) input += s.typed + "\n";
  // Every pause takes any line, and "n" at "Another run? (Y/N)" ends.
  for (int i = 0; i < 100; ++i)
    input += "n\n";
  return input;
}

std::vector<std::string> run_arguments(const ParameterCase& c) {
  std::vector<std::string> args{"run", "data.txt"};
  bool transform_given = false;
  for (const Setting& s : c.settings) {
    args.insert(args.end(), s.options.begin(), s.options.end());
    transform_given = transform_given || s.item == 10;
  }
  // `run` transforms nothing unless asked; the dialogue's default is the
  // edition's.
  const char* transforms[] = {"none", "logistic"};
  if (!transform_given)
    args.insert(args.end(), {"--transform", transforms[edition::DEFAULT_TRANSFORM_CODE]});
  if (c.append) args.push_back("--append");
  return args;
}

std::vector<std::string> notes_in(const std::string& text, const std::string& prefix) {
  std::vector<std::string> notes;
  for (const std::string& line : split_lines(text))
    if (line.rfind(prefix + "NOTE:", 0) == 0) notes.push_back(line.substr(prefix.size()));
  return notes;
}

constexpr const char* EARLIER = "the results of an earlier start\n";

class BatchRunTest : public ::testing::Test {
 protected:
  // A fresh directory with the case's data file (and results file to append to).
  std::string directory(const std::string& name, const ParameterCase& c) {
    const std::string d = dir.path() + "/" + name;
    std::filesystem::create_directory(d);
    write_file(d + "/data.txt", lattice_data(c.rows, c.columns, c.times));
    if (c.append) write_file(d + "/res.txt", EARLIER);
    return d;
  }
  TempDir dir;
};

TEST_F(BatchRunTest, SameResultsAsTheInteractiveProgram) {
  for (const ParameterCase& c : CASES) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    const std::string plain = directory(name + "-plain", c);
    const std::string with_csv = directory(name + "-csv", c);
    const std::string batch = directory(name + "-batch", c);
    const std::string to_stdout = directory(name + "-stdout", c);

    const RunResult dialogue = run_program_in(plain, dialogue_input(c));
    ASSERT_EQ(dialogue.status, 0) << dialogue.output << dialogue.errors;
    const RunResult dialogue_csv =
        run_program_in(with_csv, dialogue_input(c), 60, VARNOCK_BINARY,
                       {"--csv", "out.csv", "--run-id", "same"});
    ASSERT_EQ(dialogue_csv.status, 0) << dialogue_csv.errors;
    std::vector<std::string> args = run_arguments(c);
    // The scratch files kept in the working directory, to compare them.
    args.insert(args.end(), {"--results", "res.txt", "--csv", "out.csv", "--scratch", ".",
                             "--run-id", "same"});
    const RunResult run = run_program_in(batch, "", 60, VARNOCK_BINARY, args);
    ASSERT_EQ(run.status, 0) << run.errors;

    const std::string results = read_file(plain + "/res.txt");
    ASSERT_NE(results.find("Contiguity pattern"), std::string::npos);
    if (c.append) {
      EXPECT_EQ(results.substr(0, std::string(EARLIER).size()), EARLIER);
    }
    EXPECT_EQ(read_file(batch + "/res.txt"), results);
    EXPECT_EQ(read_file(with_csv + "/res.txt"), results) << "--csv changes nothing else";
    for (const char* scratch : {"/Temp1", "/Temp2"}) {
      EXPECT_EQ(read_file(batch + scratch), read_file(plain + scratch)) << scratch;
      EXPECT_FALSE(read_file(plain + scratch).empty());
    }
    EXPECT_EQ(read_file(batch + "/out.csv"), read_file(with_csv + "/out.csv"));
    EXPECT_FALSE(std::filesystem::exists(batch + "/out.csv.partial"));
    bool agree = false;
    const std::string check = check_csv(batch, "res.txt", "out.csv", agree);
    EXPECT_TRUE(agree) << check;

    // The notes the dialogue's screen shows go to standard error, each with
    // the value used.
    const std::string prefix = std::string(edition::PROGRAM_NAME) + " run: ";
    std::vector<std::string> screen_notes = notes_in(dialogue.output, "");
    const std::vector<std::string> copies = notes_in(run.errors, prefix);
    ASSERT_EQ(copies.size(), screen_notes.size());
    for (std::size_t i = 0; i < copies.size(); ++i)
      EXPECT_EQ(copies[i].rfind(screen_notes[i], 0), 0u) << copies[i];
    EXPECT_EQ(run.output, "") << "no --echo, no --results to standard output";

    // Without --results the results file's text is standard output.
    if (!c.append) {
      const RunResult out = run_program_in(to_stdout, "", 60, VARNOCK_BINARY, run_arguments(c));
      ASSERT_EQ(out.status, 0) << out.errors;
      EXPECT_EQ(out.output, results);
    }
  }
}

TEST_F(BatchRunTest, NotesOfTheLoweredLagOrders) {
  // 15 x 5 rook: order 10 becomes 15 div 2 = 7; 9 times: order 9 becomes
  // (9 - 1) div 2 - 1 = 3.
  const ParameterCase& c = CASES[9];
  ASSERT_EQ(std::string(c.name), "lowered-lags-typed-weights");
  const std::string d = directory("notes", c);
  std::vector<std::string> args = run_arguments(c);
  args.insert(args.end(), {"--results", "res.txt"});
  const RunResult run = run_program_in(d, "", 60, VARNOCK_BINARY, args);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string prefix = std::string(edition::PROGRAM_NAME) + " run: ";
  EXPECT_NE(run.errors.find(prefix + "NOTE: max temp lag too large --- value was reset to 3\n"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find(prefix + "NOTE: max space lag too big --- value was reset to 7\n"),
            std::string::npos);
  const std::string results = read_file(d + "/res.txt");
  EXPECT_NE(results.find("Maximum spatial lag  =  7\nMaximum temporal lag =  3\n"),
            std::string::npos);
  EXPECT_NE(results.find("Weighting scheme = supplied by user\n"), std::string::npos);
}

TEST_F(BatchRunTest, DimensionsTakenFromTheDataFileAreStated) {
  const ParameterCase c{"", {}, 6, 4, 3};
  const std::string d = directory("dims", c);
  const RunResult run =
      run_program_in(d, "", 60, VARNOCK_BINARY, {"run", "data.txt", "--results", "res.txt"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(split_lines(run.errors).at(0),
            std::string(edition::PROGRAM_NAME) +
                " run: taken from \"data.txt\": --rows 6 --columns 4 --times 3");
  EXPECT_NE(read_file(d + "/res.txt")
                .find(" Number of lattice rows  =  6\n Number of lattice columns =  4\n"
                      " Number of sample times  =  3\n"),
            std::string::npos);
}

TEST_F(BatchRunTest, EchoWritesTheScreenReport) {
  const ParameterCase c{"", {}};
  const std::string d = directory("echo", c);
  const RunResult run =
      run_program_in(d, "", 60, VARNOCK_BINARY,
                     {"run", "data.txt", "--results", "res.txt", "--echo", "--spatial-lag", "10"});
  ASSERT_EQ(run.status, 0) << run.errors;
  // The note of the reconciliation, then the screen's copy of the banner after
  // the six empty lines LINEPRINT put on the screen while the results file
  // took its copy.
  const std::string head =
      "NOTE: max space lag too big --- value was reset\n" + std::string(6, '\n') + "*****";
  EXPECT_EQ(run.output.substr(0, head.size()), head);
  EXPECT_NE(run.output.find("ASPATIAL STATISTICS WITHOUT DIFFERENCING\n"), std::string::npos);
  EXPECT_EQ(run.output.find("Press <Enter>"), std::string::npos) << "no pause";
}

// A run-time fault ends `run` as it ends the interactive program: the same
// number, the results file up to the fault; the CSV file is not made, and
// nothing of it is left behind.
TEST_F(BatchRunTest, RunTimeFaultEndsAsInTheInteractiveProgram) {
  // A series that barely changes in time (one value of 6 times of the same
  // lattice moved by 1e-6) makes the correlation matrix of the lag variables
  // so nearly singular that PARTIALS takes the root of a negative (207): the
  // checks before the run refuse an exact repetition, not this.
  std::string data;
  for (int t = 1; t <= 6; ++t)
    data += std::string(t == 1 ? "1 5 2\n7 3 9.000001\n4 8 6\n\n" : "1 5 2\n7 3 9\n4 8 6\n\n");
  const ParameterCase c{"", {}, 3, 3, 6};
  const std::string plain = directory("fault-plain", c);
  write_file(plain + "/data.txt", data);
  const std::string input =
      "data.txt\nres.txt\nO\ny\n1\n3\ny\n2\n3\ny\n3\n6\ny\n6\n1\ny\n7\n2\n"
      "y\n10\n0\nn\n" +
      std::string(20, '\n');
  const RunResult dialogue = run_program_in(plain, input);
  EXPECT_EQ(dialogue.status, 207) << dialogue.output;
  // The interactive program keeps the lines written before the fault.
  EXPECT_NE(read_file(plain + "/res.txt").find("SPATIO-TEMPORAL"), std::string::npos);
  // The batch run stops with the same error, and leaves the results file as
  // it was before the run: absent, an earlier run's file it was to replace,
  // or one it was to append to.
  struct Case {
    const char* name;
    const char* earlier;  // the results file before the run, or none
    bool append;
  };
  for (const Case& k : {Case{"fault-new", nullptr, false}, Case{"fault-replace", "an earlier run\n", false},
                        Case{"fault-append", "an earlier run\n", true}}) {
    const std::string batch = directory(k.name, c);
    write_file(batch + "/data.txt", data);
    if (k.earlier != nullptr) write_file(batch + "/res.txt", k.earlier);
    // The private scratch directory goes with the fault as well.
    const std::string tmp = batch + "-tmp";
    std::filesystem::create_directory(tmp);
    std::vector<std::string> arguments = {"run", "data.txt", "--results", "res.txt", "--csv", "out.csv",
                                          "--transform", "none", "--temporal-lag", "2", "--spatial-lag", "1"};
    if (k.append) arguments.push_back("--append");
    const RunResult run = run_program_in(batch, "", 60, VARNOCK_BINARY, arguments,
                                         [&] { setenv("TMPDIR", tmp.c_str(), 1); });
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << k.name;
    EXPECT_EQ(run.status, 207) << k.name << run.errors;
    EXPECT_NE(run.errors.find("\nRuntime error 207 at "), std::string::npos) << run.errors;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(batch))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    if (k.earlier == nullptr) {
      EXPECT_EQ(left, (std::vector<std::string>{"data.txt"})) << k.name;
    } else {
      EXPECT_EQ(left, (std::vector<std::string>{"data.txt", "res.txt"})) << k.name;
      EXPECT_EQ(read_file(batch + "/res.txt"), k.earlier) << k.name;
    }
  }
}

TEST_F(BatchRunTest, ValueOutsideTheTransformationIsRefusedBeforeTheRun) {
  // The natural log transformation takes log(x + 1): -1 at time 2 is log 0,
  // which stops the interactive program with a division by zero (200); `run`
  // refuses the value with its place before anything is touched.
  const std::string data = "1 2\n3 4\n\n5 6\n7 -1\n\n";
  const ParameterCase c{"", {}, 2, 2, 2};
  const std::string plain = directory("fault-plain", c);
  const std::string batch = directory("fault-batch", c);
  write_file(plain + "/data.txt", data);
  write_file(batch + "/data.txt", data);
  const std::string input =
      "data.txt\nres.txt\nO\ny\n1\n2\ny\n2\n2\ny\n3\n2\ny\n6\n1\ny\n7\n0\n"
      "y\n10\n4\nn\n" +
      std::string(20, '\n');
  const RunResult dialogue = run_program_in(plain, input);
  EXPECT_EQ(dialogue.status, 200) << dialogue.output;
  const RunResult run =
      run_program_in(batch, "", 60, VARNOCK_BINARY,
                     {"run", "data.txt", "--results", "res.txt", "--csv", "out.csv", "--transform",
                      "log", "--temporal-lag", "0", "--spatial-lag", "1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, std::string(edition::PROGRAM_NAME) +
                            " run: \"data.txt\", line 5, column 3: -1 is outside the domain of the "
                            "natural log transformation, which needs value > -1; give --transform "
                            "none\n");
  for (const char* file : {"/res.txt", "/out.csv", "/Temp1", "/Temp2"})
    EXPECT_FALSE(std::filesystem::exists(batch + file)) << file;
}

}  // namespace
}  // namespace varnock::testing

namespace varnock::testing {
namespace {

// What a private scratch directory leaves behind: nothing in TMPDIR.
std::vector<std::string> entries_of(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(directory))
    names.push_back(e.path().filename().string());
  return names;
}

// Two batch runs in one working directory at the same time, while an
// interactive program holds the directory's scratch files: each writes its
// scratch files in a private directory of its own, so both succeed with the
// results each gives alone, and neither directory outlives its run.
TEST_F(BatchRunTest, TwoRunsAtOnceInOneDirectoryBothSucceed) {
  const ParameterCase c{"", {}, 10, 10, 8};
  const std::string shared = directory("shared", c);
  const std::string alone = directory("alone", c);
  const std::string tmp = dir.path() + "/tmp";
  std::filesystem::create_directory(tmp);
  auto with_tmpdir = [&] { setenv("TMPDIR", tmp.c_str(), 1); };
  const std::vector<std::vector<std::string>> runs = {
      {"run", "data.txt", "--results", "a.txt", "--csv", "a.csv", "--permutations", "400",
       "--run-id", "a"},
      {"run", "data.txt", "--results", "b.txt", "--csv", "b.csv", "--temporal-lag", "2",
       "--permutations", "400", "--run-id", "b"}};
  for (const auto& args : runs) {
    const RunResult r = run_program_in(alone, "", 60, VARNOCK_BINARY, args, with_tmpdir);
    ASSERT_EQ(r.status, 0) << r.errors;
  }
  ASSERT_TRUE(entries_of(tmp).empty());

  // The interactive program takes the lock of the working directory's
  // scratch files before its first question.
  PtySession holder(shared);
  ASSERT_TRUE(holder.wait_for_screen("Name of data matrix file?")) << holder.screen().text();
  RunResult results[2];
  std::thread first([&] {
    results[0] = run_program_in(shared, "", 60, VARNOCK_BINARY, runs[0], with_tmpdir);
  });
  results[1] = run_program_in(shared, "", 60, VARNOCK_BINARY, runs[1], with_tmpdir);
  first.join();
  for (const RunResult& r : results) EXPECT_EQ(r.status, 0) << r.errors;
  for (const char* file : {"/a.txt", "/a.csv", "/b.txt", "/b.csv"}) {
    EXPECT_EQ(read_file(shared + file), read_file(alone + file)) << file;
    EXPECT_FALSE(read_file(alone + file).empty()) << file;
  }
  EXPECT_TRUE(entries_of(tmp).empty());
}

}  // namespace
}  // namespace varnock::testing

namespace varnock::testing {
namespace {

// Words are taken in any letter case: the same run as in lower case.
TEST_F(BatchRunTest, WordsInAnyLetterCase) {
  const ParameterCase c{"", {}};
  const std::string lower = directory("lower", c), upper = directory("upper", c);
  const RunResult a = run_program_in(lower, "", 60, VARNOCK_BINARY,
                                     {"run", "data.txt", "--results", "res.txt", "--pattern",
                                      "queen", "--weights", "inverse", "--transform", "sqrt",
                                      "--barriers", "none", "--temporal-lag", "1"});
  const RunResult b = run_program_in(upper, "", 60, VARNOCK_BINARY,
                                     {"run", "data.txt", "--results", "res.txt", "--pattern",
                                      "Queen", "--weights", "INVERSE", "--transform", "Sqrt",
                                      "--barriers", "None", "--temporal-lag", "1"});
  ASSERT_EQ(a.status, 0) << a.errors;
  ASSERT_EQ(b.status, 0) << b.errors;
  EXPECT_EQ(read_file(upper + "/res.txt"), read_file(lower + "/res.txt"));
  EXPECT_NE(read_file(upper + "/res.txt").find("Queen"), std::string::npos);
}

// Sizes that read the file in another shape than its lines show: the run
// goes on as given, with a warning on standard error.
TEST_F(BatchRunTest, SizesThatContradictTheFilesLayoutAreWarnedOf) {
  const ParameterCase c{"", {}};
  const std::string d = directory("transposed", c);
  const RunResult r =
      run_program_in(d, "", 60, VARNOCK_BINARY,
                     {"run", "data.txt", "--results", "res.txt", "--rows", "5", "--columns", "15"});
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(split_lines(r.errors).at(0),
            std::string(edition::PROGRAM_NAME) +
                " run: warning: \"data.txt\" shows 15 rows x 5 columns x 9 times (one lattice row "
                "per line), but the run reads it as 5 x 15 x 9 as given");
  EXPECT_NE(read_file(d + "/res.txt").find(" Number of lattice rows  =  5\n"), std::string::npos);
  // As the file shows it: no warning.
  const RunResult shown = run_program_in(d, "", 60, VARNOCK_BINARY,
                                         {"run", "data.txt", "--results", "res.txt", "--rows",
                                          "15", "--columns", "5", "--times", "9"});
  ASSERT_EQ(shown.status, 0) << shown.errors;
  EXPECT_EQ(shown.errors.find("warning"), std::string::npos) << shown.errors;
}

}  // namespace
}  // namespace varnock::testing
