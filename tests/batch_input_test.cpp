// Input that `varnock run` refuses: one line on standard error naming the
// option (or the file and its key), the value and what is allowed; exit status
// 2; no file created or changed. And the command line's help and version.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/profile.h"
#include "helpers/batch_support.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"
#include "helpers/test_files.h"

namespace varnock::testing {
namespace {

// "%P" in a text stands for the program's name, "%L" for its spatial-lag limit.
std::string named(std::string text) {
  // Each pass searches again from the start of the text, so several placeholders in one message
  // are all replaced. The loop ends because the program's name does not itself contain "%P"; a
  // name that did would be expanded without end.
  for (std::size_t at; (at = text.find("%P")) != std::string::npos;)
    text.replace(at, 2, edition::PROGRAM_NAME);
  // A decimal number cannot contain "%L", so this loop shortens the list of placeholders with each
  // pass and ends.
  for (std::size_t at; (at = text.find("%L")) != std::string::npos;)
    text.replace(at, 2, std::to_string(edition::SPACE_LAG_LIMIT));
  return text;
}

// The magnitude that the out-of-range messages quote, to six significant digits. It depends on the
// edition: 1.79769e+308 is the largest binary64 value, 1.70141e+38 lies just below 2 to the power
// 127. The value 1e999 used by the cases is beyond both. Converting the name to std::string makes
// == compare characters rather than pointers.
std::string largest_real() {
  return std::string(edition::PROGRAM_NAME) == "varnock" ? "1.79769e+308" : "1.70141e+38";
}

// The 15 x 5 x 9 data file with its last value left out, and with a sixth
// lattice row at the end of the last time (line 145: 9 times of 15 lines and a
// blank line).
std::string short_data() {
  std::string data = lattice_data(15, 5, 9);
  const std::size_t last_blank = data.rfind(' ');
  return data.substr(0, last_blank) + "\n\n";
}
std::string long_data() {
  return lattice_data(15, 5, 9) + "1 2 3 4 5\n";
}
// Line 7 (lattice row 7 of time 1) with 4 values.
std::string short_row_data() {
  std::string data = lattice_data(15, 5, 9);
  std::size_t at = 0;
  for (int line = 1; line < 7; ++line)
    at = data.find('\n', at) + 1;
  return data.erase(at, data.find(' ', at) + 1 - at);
}
// 2000 lines of 400 values, some 4 MB, read in 4 pieces on 4 threads: line 700
// (in the second piece) and line 1800 (in the fourth) hold a word, the third
// value of line 700 at column 11.
std::string two_faulty_pieces() {
  std::string line;
  for (int v = 0; v < 400; ++v)
    line += "1.25 ";
  // The space after the last value becomes the line end, so the line has no trailing blank and
  // keeps its length of 2000 bytes.
  line.back() = '\n';
  std::string data;
  for (int l = 1; l <= 2000; ++l) {
    if (l == 700 || l == 1800) {
      // A copy takes the fault, so the lines added after it are built from the unchanged text.
      std::string faulty = line;
      data += faulty.replace(10, 4, l == 700 ? "x1.5" : "y2.5");
    } else {
      data += line;
    }
  }
  return data;
}
// The limit as text for messages joined with +, the same number that named() puts in place of
// "%L".
std::string spatial_limit() {
  return std::to_string(edition::SPACE_LAG_LIMIT);
}
// The tail of the range message for the two lag options. It must be defined above CASES, whose
// initializers copy it: objects of one source file that need dynamic initialization are set up in
// the order of their definitions. The same holds for PATTERNS.
const std::string LOWERED = " (a larger one is lowered to what the lattice and the times allow, with a note)";
// Lines of unequal length: no layout shown.
std::string flat_data() {
  std::string data = lattice_data(15, 5, 9);
  for (char& c : data)
    if (c == '\n') c = ' ';
  return data + "\n1 2\n";
}

// How the arguments of a case follow the program's name.
enum class Start {
  // The default. Of the three output files res.txt already exists while out.csv and saved.toml do
  // not, so a run that opened its outputs before refusing the input would change the directory and
  // fail the case.
  RUN_WITH_OUTPUTS,  // run --results res.txt --csv out.csv --save-params saved.toml ARGS
  // For cases that choose their own --results or --plot, or that need --results to be absent.
  RUN,               // run ARGS
  // For cases that start with another command, with a mistyped one, or with an option ahead of any
  // command.
  PROGRAM,           // ARGS
};

// One refused start and what it must print. It is an aggregate filled in member order, so a case
// that sets `start` has to write `files` as well, as {} when it needs none.
struct BadInput {
  // Shown with a failure through SCOPED_TRACE, since all cases run inside one test.
  const char* name;
  std::vector<std::string> args;
  // The line on standard error, without its line end; a final "*" stands for
  // the TOML library's own text.
  std::string message;
  // File name, relative to the case's directory, to contents. These are written in addition to
  // data.txt and res.txt, which exist for each case.
  std::map<std::string, std::string> files = {};  // made before the start
  Start start = Start::RUN_WITH_OUTPUTS;
};

// The wording and the order of the words are part of the expected messages, which are compared in
// full.
const std::string PATTERNS = "rook, bishop, queen, square, across-rows, down-rows or besag";

// Unless a case brings its own file, the numbers follow from data.txt: 15 rows x 5 columns x 9
// times = 675 values. Asking for 25 rows needs 25 * 5 * 9 = 1125. The barrier list needs 5
// strengths for the 5 columns, and spatial lag order 3 needs 4 weights, for lags 0, 1, 2 and 3.
// Messages are compared word for word, so a change to the program's wording has to be made here
// too. "%P" is expanded in the message but not in the arguments.
const BadInput CASES[] = {
    // The command line.
    {"unknown option",
     {"data.txt", "--frobnicate", "3"},
     "%P run: --frobnicate: no such option; see %P run --help"},
    // A mistyped option, command or word: the nearest by edit distance.
    {"mistyped option",
     {"data.txt", "--patern", "queen"},
     "%P run: --patern: no such option (did you mean --pattern?); see %P run --help"},
    {"mistyped option with its value",
     {"data.txt", "--spatail-lag=2"},
     "%P run: --spatail-lag=2: no such option (did you mean --spatial-lag?); see %P run --help"},
    {"mistyped option before run",
     {"--cvs", "out.csv"},
     "%P: --cvs: no such option (did you mean --csv?); see %P --help",
     {},
     Start::PROGRAM},
    {"mistyped command",
     {"rnu", "data.txt"},
     "%P: \"rnu\": no such command (did you mean run?); see %P --help",
     {},
     Start::PROGRAM},
    {"mistyped pattern",
     {"data.txt", "--pattern", "qeen"},
     "%P run: --pattern: \"qeen\" is not a pattern; use " + PATTERNS + "; did you mean queen?"},
    {"mistyped weighting",
     {"data.txt", "--weights", "Inverse-Sqare"},
     "%P run: --weights: \"Inverse-Sqare\" is not a weighting; use binary, inverse, "
     "inverse-square, or typed weights W0,W1,... for lags 0 to the spatial lag order; did you "
     "mean inverse-square?"},
    {"figure format",
     {"data.txt", "--plot", "figs", "--format", "png,jpg"},
     "%P run: --format: \"jpg\" is not a figure format; use png, svg or pdf, separated by commas"},
    {"map scale",
     {"data.txt", "--plot", "figs", "--map-scale", "per_time"},
     "%P run: --map-scale: \"per_time\" is not a map scale; use common or per-time; did you "
     "mean per-time?"},
    {"mistyped null",
     {"data.txt", "--permutations", "9", "--null", "toroidl"},
     "%P run: --null: \"toroidl\" is not a null; use cells, series or toroidal; did you mean "
     "toroidal?"},
    {"unknown option before run",
     {"--frobnicate"},
     "%P: --frobnicate: no such option; see %P --help",
     {},
     Start::PROGRAM},
    {"no such command",
     {"analyse", "data.txt"},
     "%P: \"analyse\": no such command; see %P --help",
     {},
     Start::PROGRAM},
    {"a second data file",
     {"data.txt", "other.txt"},
     "%P run: \"data.txt\": not a raster GDAL reads; several data files are the times of a raster series"},
    // A switch word after a flag, which would otherwise be taken for a data file.
    {"value after a flag",
     {"data.txt", "--temporal-diff", "true"},
     "%P run: --temporal-diff takes no value (\"true\" is no data file)"},
    {"value after a flag before the data",
     {"--spatial-diff", "Off", "data.txt"},
     "%P run: --spatial-diff takes no value (\"Off\" is no data file)"},
    {"a file named as a switch word is a data file",
     {"data.txt", "--temporal-diff", "true"},
     "%P run: \"data.txt\": not a raster GDAL reads; several data files are the times of a raster series",
     {{"true", "1 2\n"}}},
    {"option without its value", {"data.txt", "--rows"}, "%P run: --rows: 1 required N missing"},
    // Values out of their range, words that are no code, non-numbers.
    {"rows out of range",
     {"data.txt", "--rows", "40000"},
     "%P run: --rows: \"40000\" is out of range; use a whole number from 1 to 32767"},
    // Beyond 20 rows the binary64 analysis reads the file; its count must fit.
    {"more rows than the file holds",
     {"data.txt", "--rows", "25"},
     "%P run: \"data.txt\": holds 675 values; 25 rows x 5 columns x 9 times need 1125"},
    {"threads without permutations on a classic run",
     {"data.txt", "--threads", "2"},
     "%P run: --threads: only with --permutations; without it no permutation tests are made"},
    {"negative temporal lag",
     {"data.txt", "--temporal-lag", "-1"},
     "%P run: --temporal-lag: \"-1\" is out of range; use a whole number from 0 to 5" + LOWERED},
    {"pattern word",
     {"data.txt", "--pattern", "hexagon"},
     "%P run: --pattern: \"hexagon\" is not a pattern; use " + PATTERNS},
    {"transformation word",
     {"data.txt", "--transform", "logit"},
     "%P run: --transform: \"logit\" is not a transformation; use none, logistic, "
     "monomolecular, arcsine, log, square or sqrt"},
    {"weighting word",
     {"data.txt", "--weights", "uniform"},
     "%P run: --weights: \"uniform\" is not a weighting; use binary, inverse, inverse-square, "
     "or typed weights W0,W1,... for lags 0 to the spatial lag order"},
    {"whole number",
     {"data.txt", "--spatial-lag", "two"},
     "%P run: --spatial-lag: \"two\" is not a whole number; use a whole number from 0 to " +
         spatial_limit() + LOWERED},
    {"real number",
     {"data.txt", "--asymptote", "8O"},
     "%P run: --asymptote: \"8O\" is not a number; use a real number, such as 80, 0.5 or 1E2"},
    {"real out of range",
     {"data.txt", "--asymptote", "1e999"},
     "%P run: --asymptote: \"1e999\" is out of range; use a number of magnitude at most " +
         largest_real()},
    {"title too long",
     {"data.txt", "--title", std::string(81, 'x')},
     "%P run: --title: 81 characters; use at most 80"},
    // Lists of the wrong length, lists with a non-number.
    {"weights for another order",
     {"data.txt", "--weights", "1,0.5"},
     "%P run: --weights: \"1,0.5\" holds 2 weights; the spatial lag order 3 needs 4, "
     "for lags 0 to 3"},
    {"a weight that is no number",
     {"data.txt", "--weights", "1,x,0.5,0.25"},
     "%P run: --weights: \"1,x,0.5,0.25\": \"x\" is not a number; use numbers separated by "
     "commas"},
    {"barriers for another lattice",
     {"data.txt", "--barriers", "1,1"},
     "%P run: --barriers: \"1,1\" holds 2 strengths; the 5 lattice columns need 5"},
    // Parameters the lattice cannot take.
    {"temporal differencing of one time",
     {"one.txt", "--temporal-diff"},
     "%P run: --temporal-diff: needs at least 2 sample times; --times is 1",
     {{"one.txt", "1 2\n3 4\n"}}},
    {"spatial differencing without neighbours",
     {"column.txt", "--pattern", "across-rows", "--spatial-diff"},
     "%P run: --spatial-diff: needs a lag-1 neighbour for every cell; the across-rows pattern "
     "on the 5 x 1 lattice leaves a cell without one",
     {{"column.txt", "1\n2\n3\n4\n5\n"}}},
    {"besag on 2 x 2",
     {"tiny.txt", "--pattern", "besag"},
     "%P run: --pattern: besag needs a lattice of 3 or more rows or columns; this one is 2 x 2",
     {{"tiny.txt", "1 2\n3 4\n"}}},
    // The data matrix file.
    {"no data file",
     {},
     "%P run: no data matrix file: name it after the options "
     "(%P run [OPTIONS] DATA_FILE) or as data in the parameter file"},
    {"missing data file",
     {"nosuch.txt"},
     "%P run: \"nosuch.txt\": the data matrix file cannot be read (No such file or directory)"},
    {"a word in the data",
     {"bad.txt"},
     "%P run: \"bad.txt\", line 2, column 3: \"x4\" is not a number",
     {{"bad.txt", "1 2\n3 x4\n"}}},
    {"the first of two words in a file read in pieces",
     {"pieces.txt", "--threads", "4"},
     "%P run: \"pieces.txt\", line 700, column 11: \"x1.5\" is not a number",
     {{"pieces.txt", two_faulty_pieces()}}},
    {"a value beyond the reals",
     {"big.txt"},
     "%P run: \"big.txt\", line 2, column 3: \"1e999\" is out of range; the magnitude is at most " +
         largest_real(),
     {{"big.txt", "1 2\n3 1e999\n"}}},
    {"too few values",
     {"short.txt", "--rows", "15", "--columns", "5", "--times", "9"},
     "%P run: \"short.txt\": holds 674 values; 15 rows x 5 columns x 9 times need 675; line 143 "
     "holds 4 values where most lines hold 5",
     {{"short.txt", short_data()}}},
    // The reading takes the first value of line 8 into row 7 and skips the
    // rest of line 8: the short line 7 is named, not where the shift shows.
    {"a short row",
     {"row.txt", "--rows", "15", "--columns", "5", "--times", "9"},
     "%P run: \"row.txt\": holds 674 values; 15 rows x 5 columns x 9 times need 675; line 7 "
     "holds 4 values where most lines hold 5",
     {{"row.txt", short_row_data()}}},
    {"dimensions not shown: a short row",
     {"row.txt"},
     "%P run: --rows, --columns, --times: not given, and \"row.txt\" does not show them (one "
     "lattice row per line, a blank line between times): line 7 holds 4 values where most "
     "lines hold 5; give them",
     {{"row.txt", short_row_data()}}},
    {"dimensions not shown: a short time",
     {"time.txt"},
     "%P run: --rows, --columns, --times: not given, and \"time.txt\" does not show them (one "
     "lattice row per line, a blank line between times): the time that begins on line 4 has 1 "
     "line where the others have 2; give them",
     {{"time.txt", "1 2\n3 4\n\n5 6\n\n7 8\n9 1\n"}}},
    {"surplus values",
     {"long.txt", "--rows", "15", "--columns", "5", "--times", "9"},
     "%P run: \"long.txt\": holds 680 values; 15 rows x 5 columns x 9 times need 675; the surplus "
     "starts on line 145, column 1",
     {{"long.txt", long_data()}}},
    {"a value the reading skips",
     {"skip.txt", "--rows", "2", "--columns", "2", "--times", "1"},
     "%P run: \"skip.txt\": line 1, column 5 stands after the last column of lattice row 1 of "
     "time 1, where the reading skips the rest of the line; give each lattice row on lines of "
     "its own",
     {{"skip.txt", "1 2 3\n4\n"}}},
    {"dimensions not shown",
     {"flat.txt"},
     "%P run: --rows, --columns, --times: not given, and \"flat.txt\" does not show them (one "
     "lattice row per line, a blank line between times): line 2 holds 2 values where most lines "
     "hold 675; give them",
     {{"flat.txt", flat_data()}}},
    // The output files.
    {"append to a missing file",
     {"data.txt", "--results", "new.txt", "--append"},
     "%P run: --append: \"new.txt\" does not exist; leave out --append to create it",
     {},
     Start::RUN},
    {"append to standard output",
     {"data.txt", "--append"},
     "%P run: --append: needs --results FILE; without it the results go to standard output",
     {},
     Start::RUN},
    {"results over the data",
     {"data.txt", "--results", "data.txt"},
     "%P run: --results: \"data.txt\" is the data matrix file",
     {},
     Start::RUN},
    {"figures through a file",
     {"data.txt", "--plot", "res.txt/figures"},
     "%P run: --plot: \"res.txt\" is not a directory",
     {},
     Start::RUN},
    // A batch run's scratch files are its own, unless --scratch names a
    // directory for them.
    {"scratch directory that is not a directory",
     {"--scratch", "res.txt", "data.txt"},
     "%P run: --scratch: \"res.txt\" is not a directory",
     {},
     Start::RUN},
    {"figures over a scratch file",
     {"--scratch", ".", "data.txt", "--plot", "./Temp2"},
     "%P run: --plot: \"./Temp2\" is a scratch file (Temp1, Temp2)",
     {},
     Start::RUN},
    {"figures of the interactive program through a file",
     {"--plot", "res.txt"},
     "%P: --plot: \"res.txt\" is not a directory",
     {},
     Start::PROGRAM},
    // The plot command.
    {"plot without a directory",
     {"plot", "res.csv"},
     "%P plot: --out is required",
     {},
     Start::PROGRAM},
    {"plot of a missing CSV",
     {"plot", "nosuch.csv", "--out", "figures"},
     "%P plot: \"nosuch.csv\": cannot be read (No such file or directory)",
     {},
     Start::PROGRAM},
    {"plot of a malformed CSV",
     {"plot", "a.csv", "--out", "figures"},
     "%P plot: \"a.csv\", line 2: unknown analysis \"temporal\"",
     {{"a.csv",
       "run,analysis,time,temporal_lag,spatial_lag,statistic,value\n1,temporal,1,,1,z,1\n"}},
     Start::PROGRAM},
    {"results over a scratch file",
     {"--scratch", ".", "data.txt", "--results", "./Temp2"},
     "%P run: --results: \"./Temp2\" is a scratch file (Temp1, Temp2)",
     {},
     Start::RUN},
    {"data from a scratch file",
     {"--scratch", ".", "Temp1"},
     "%P run: data matrix file: \"Temp1\" is a scratch file (Temp1, Temp2), which every run "
     "makes anew",
     {{"Temp1", "1 2 3\n"}},
     Start::RUN},
    // The parameter file.
    {"missing parameter file",
     {"data.txt", "--params", "nosuch.toml"},
     "%P run: --params: \"nosuch.toml\" cannot be read (No such file or directory)"},
    {"TOML syntax",
     {"data.txt", "--params", "p.toml"},
     "%P run: \"p.toml\", line 2: *",
     {{"p.toml", "rows = 15\ncolumns = = 5\n"}}},
    {"unknown key",
     {"data.txt", "--params", "p.toml"},
     "%P run: \"p.toml\", line 2: \"frobnicate\" is not a parameter; use rows, columns, times, "
     "title, pattern, spatial-lag, temporal-lag, asymptote, weights, transform, barriers, "
     "temporal-diff, spatial-diff, permutations, seed, null, centre, weight-deviations, value, "
     "missing, band, variable or data",
     {{"p.toml", "rows = 15\nfrobnicate = 1\n"}}},
    {"output option in the file",
     {"data.txt", "--params", "p.toml"},
     "%P run: \"p.toml\", line 1: \"results\" is not a parameter of the file; give --results on "
     "the command line",
     {{"p.toml", "results = \"x.txt\"\n"}}},
    {"word in the file",
     {"data.txt", "--params", "p.toml"},
     "%P run: \"p.toml\", line 3: pattern: \"hex\" is not a pattern; use " + PATTERNS,
     {{"p.toml", "# a comment\n\npattern = \"hex\"\n"}}},
    {"switch in the file",
     {"data.txt", "--params", "p.toml"},
     "%P run: \"p.toml\", line 1: temporal-diff: \"yes\" is neither true nor false",
     {{"p.toml", "temporal-diff = \"yes\"\n"}}},
    {"list of words in the file",
     {"data.txt", "--params", "p.toml"},
     "%P run: \"p.toml\", line 1: weights: a list holds numbers only",
     {{"p.toml", "weights = [\"a\"]\n"}}},
};

// Each case gets a directory of its own, so files left by one cannot affect the next. The checks
// are EXPECTs, not ASSERTs: a failing case is reported and the remaining ones still run.
TEST(BatchInput, RefusedWithOneLineAndStatusTwoTouchingNothing) {
  for (const BadInput& c : CASES) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.path() + "/data.txt", lattice_data(15, 5, 9));
    // Existing contents make it visible if a refused run empties or extends the results file. The
    // file also serves the cases that name a plain file where a directory is needed.
    write_file(dir.path() + "/res.txt", "earlier results\n");
    for (const auto& [name, contents] : c.files)
      write_file(dir.path() + "/" + name, contents);
    // Taken after the input files are written and before the program starts, so a difference later
    // can come from the run alone.
    const auto before = snapshot(dir.path());

    std::vector<std::string> args;
    // A PROGRAM case supplies its own command, if it has one, in its arguments.
    if (c.start != Start::PROGRAM) args.push_back("run");
    if (c.start == Start::RUN_WITH_OUTPUTS) {
      args.insert(args.end(),
                  {"--results", "res.txt", "--csv", "out.csv", "--save-params", "saved.toml"});
    }
    // The case's arguments come last. "option without its value" relies on this: --rows must be
    // the final argument, or the next one would be taken as its value.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run_program_in(dir.path(), "", 20, VARNOCK_BINARY, args);

    EXPECT_EQ(r.status, 2);
    std::string expected = named(c.message);
    // back() needs a message that is not empty. The star is removed before the comparison, so what
    // precedes it is still checked exactly, for instance the file name and line number of the TOML
    // case.
    if (expected.back() == '*') {
      expected.pop_back();
      // substr() clamps the length, so an error text shorter than the expected beginning compares
      // unequal instead of throwing.
      EXPECT_EQ(r.errors.substr(0, expected.size()), expected) << r.errors;
      // The open ending could hide further lines, so the line count is checked separately here.
      // The exact comparison in the other branch covers it by itself.
      EXPECT_EQ(split_lines(r.errors).size(), 1u) << r.errors;
    } else {
      EXPECT_EQ(r.errors, expected + "\n");
    }
    // The refusal belongs on standard error; standard output has to stay empty even in cases whose
    // results would go there.
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(snapshot(dir.path()), before) << "no file created or changed";
  }
}

TEST(CommandLine, HelpListsEveryOptionWithItsDefault) {
  // Pairs of an option as the help shows it and the default expected in its entry. The loop below
  // reads them two at a time, so entries must be added in pairs.
  const std::string parameter_defaults[] = {
      "--pattern WORD",
      "(default: rook)",
      "--spatial-lag N",
      "(default: 3)",
      "--temporal-lag N",
      "(default: " + std::to_string(edition::DEFAULT_MAX_TEMP_LAG) + ")",
      "--weights W",
      "(default: binary)",
      "--transform WORD",
      // `run` transforms nothing unless asked, whatever the dialogue's default.
      "(default: none)",
      "--barriers S",
      "(default: none)",
  };
  // Searched for anywhere in the help text. The two leading dashes matter: "--temporal-diff" is
  // not found inside "--no-temporal-diff", so each of the two needs a mention of its own.
  const char* options[] = {"--rows",
                           "--columns",
                           "--times",
                           "--title",
                           "--asymptote",
                           "--temporal-diff",
                           "--no-temporal-diff",
                           "--spatial-diff",
                           "--no-spatial-diff",
                           "DATA_FILE",
                           "--results",
                           "--append",
                           "--csv",
                           "--echo",
                           "--params",
                           "--save-params",
                           "--plot",
                           "--value",
                           "--missing",
                           "--band",
                           "--variable",
                           "--version"};
  // The program's help, in its long and short form, and the help of `run` have to name the same
  // options, apart from --version.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"run", "--help"}}) {
    TempDir dir;
    const RunResult r = run_program_in(dir.path(), "", 20, VARNOCK_BINARY, args);
    SCOPED_TRACE(args.back());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(r.output.find("Name of data matrix file?"), std::string::npos) << "no dialogue";
    for (const char* option : options) {
      // --version is an option of the program itself, so the help of `run` need not list it.
      if (args[0] == "run" && std::string(option) == "--version") continue;
      EXPECT_NE(r.output.find(option), std::string::npos) << option;
    }
    // Each parameter's help line ends with its default.
    for (std::size_t i = 0; i < std::size(parameter_defaults); i += 2) {
      const std::size_t at = r.output.find(parameter_defaults[i]);
      // Stops the test here, because substr() below would throw if `at` were npos.
      ASSERT_NE(at, std::string::npos) << parameter_defaults[i];
      // An entry runs to the next line that starts with two spaces and two dashes, so a
      // description wrapped over several lines is searched whole. If no such line follows, `next`
      // is npos and the entry reaches to the end of the text.
      const std::size_t next = r.output.find("\n  --", at + 1);
      // Searching inside the one entry matters because defaults repeat: "(default: none)" belongs
      // to both --transform and --barriers, and either would otherwise satisfy the check for the
      // other.
      EXPECT_NE(r.output.substr(at, next - at).find(parameter_defaults[i + 1]), std::string::npos)
          << r.output.substr(at, next - at);
    }
    EXPECT_TRUE(snapshot(dir.path()).empty());
  }
}

// The largest size the help names for rows, columns and times is the one
// the run takes: one more is refused, naming the same range.
TEST(CommandLine, HelpNamesTheSizesARunTakes) {
  TempDir dir;
  // One value fits 1 row x 1 column x 1 time, so the size raised below is what the run has to
  // refuse.
  write_file(dir.path() + "/data.txt", "1\n");
  const RunResult help = run_program_in(dir.path(), "", 20, VARNOCK_BINARY, {"run", "--help"});
  for (const char* option : {"--rows", "--columns", "--times"}) {
    SCOPED_TRACE(option);
    // The two spaces before the option and the " N" after it pick out its own entry rather than a
    // mention in another description.
    const std::size_t at = help.output.find(std::string("  ") + option + " N");
    ASSERT_NE(at, std::string::npos);
    const std::size_t range = help.output.find(", 1 to ", at);
    // The range must stand on the same line as the option. A missing range fails here as well,
    // since npos is the largest size_t, and so the conversion below does not start from a wrong
    // position.
    ASSERT_LT(range, help.output.find('\n', at));
    // ", 1 to " has 7 characters, so the number starts at range + 7. stol() stops at the first
    // character that is not a digit, which leaves the rest of the line out.
    const long largest = std::stol(help.output.substr(range + 7));
    std::vector<std::string> args = {"run", "data.txt", "--rows", "1", "--columns", "1",
                                     "--times", "1"};
    // Indices 0 and 1 hold the command and the data file; from 2 on, names and values alternate.
    // The size under test becomes one more than the help allows, for example 32768 where the
    // largest is 32767, while the other two stay 1.
    for (std::size_t i = 2; i < args.size(); i += 2)
      if (args[i] == option) args[i + 1] = std::to_string(largest + 1);
    const RunResult r = run_program_in(dir.path(), "", 20, VARNOCK_BINARY, args);
    EXPECT_EQ(r.status, 2);
    // The refusal must quote the number read from the help, which ties the two texts together
    // without fixing the limit in this test.
    EXPECT_NE(r.errors.find("use a whole number from 1 to " + std::to_string(largest)),
              std::string::npos)
        << r.errors;
  }
}

// The output is compared whole, so the program's name, one space, the version and a line end are
// all that may appear. Asking for the version must also leave the directory empty.
TEST(CommandLine, VersionIsThePackageVersion) {
  TempDir dir;
  const RunResult r = run_program_in(dir.path(), "", 20, VARNOCK_BINARY, {"--version"});
  EXPECT_EQ(r.status, 0);
  // Starting with a std::string makes each + a concatenation, not arithmetic on character
  // pointers.
  EXPECT_EQ(r.output, std::string(edition::PROGRAM_NAME) + " " + VARNOCK_VERSION + "\n");
  EXPECT_TRUE(snapshot(dir.path()).empty());
}

}  // namespace
}  // namespace varnock::testing
