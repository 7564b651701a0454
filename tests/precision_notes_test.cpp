// Numbers that rounding may have made wrong in their printed digits are said
// so in `run`'s report (a NOTE after the analysis) and, for ill-conditioned
// partials, in the CSV (partial_condition); the interactive report stays as
// it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/profile.h"
#include "helpers/batch_support.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

// An 8 x 8 lattice at 3 times: `pattern(row, column)` plus noise of the given
// size (seeded), at full precision.
std::string lattice(double (*pattern)(int, int), double noise, double scale = 1.0) {
  std::mt19937_64 random(11);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::string text;
  char value[40];
  for (int t = 0; t < 3; ++t) {
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        std::snprintf(value, sizeof value, "%.17g%s", scale * (pattern(r, c) + noise * normal(random)),
                      c < 7 ? " " : "\n");
        text += value;
      }
    }
    text += "\n";
  }
  return text;
}

double checkerboard(int r, int c) {
  return (r + c) % 2;
}
double offset(int r, int c) {
  return 1e14 + 1 + (r * 8 + c) % 9;
}
double varied(int r, int c) {
  return 1 + (r * 8 + c) % 9;
}

struct Case {
  const char* name;
  std::string data;
  std::vector<std::string> notes;  // the beginnings of the NOTE lines, in order
  bool condition_rows = false;     // partial_condition rows in the CSV
};

TEST(PrecisionNotes, RunSaysWhereRoundingMayHaveChangedThePrintedDigits) {
  const Case cases[] = {
      // Noise of 1e-7 (1e-4 in the compact edition's shorter real, which stops
      // with 207 on less noise).
      {"a checkerboard with a little noise: ill-conditioned partials",
       lattice(checkerboard, edition::SPACE_LAG_LIMIT == 10 ? 1e-7 : 1e-4),
       {"NOTE: the partials of time 1 may be wrong in their printed digits: their correlation "
        "matrix has condition number ",
        "NOTE: the partials of time 2 may be wrong", "NOTE: the partials of time 3 may be wrong"},
       true},
      {"an offset that swallows the spread", lattice(offset, 0.0),
       {"NOTE: the values of time 1 vary by 8.000E+00 at a magnitude of 1.000E+14: about 13 of "
        "their digits go to the offset; subtract a constant from the data",
        "NOTE: the values of time 2 vary", "NOTE: the values of time 3 vary"}},
      // Scaled so that the squares underflow in the edition's real, while
      // the values themselves are held.
      {"deviations whose squares underflow",
       lattice(varied, 0.0, edition::SPACE_LAG_LIMIT == 10 ? 1e-162 : 1e-21),
       {edition::SPACE_LAG_LIMIT == 10
            ? "NOTE: the values of time 1 vary by 8.000E-162 at a magnitude of 9.000E-162: the "
              "squares of their deviations underflow, and their coefficients cannot be trusted; "
              "scale the data"
            : "NOTE: the values of time 1 vary by 8.000E-21 at a magnitude of 9.000E-21: the "
              "squares of their deviations underflow, and their coefficients cannot be trusted; "
              "scale the data",
        "NOTE: the values of time 2 vary", "NOTE: the values of time 3 vary"}},
      {"well-conditioned data: no note", lattice(checkerboard, 0.5), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file("data.txt", c.data);
    const RunResult r = run_program_in(
        dir.path(), "", 30, VARNOCK_BINARY,
        {"run", "data.txt", "--pattern", "queen", "--spatial-lag", "3", "--temporal-lag", "0",
         "--transform", "none", "--results", "res.txt", "--csv", "out.csv"});
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<std::string> notes;
    for (const std::string& line : split_lines(read_file("res.txt")))
      if (line.rfind("NOTE: the values", 0) == 0 || line.rfind("NOTE: the partials", 0) == 0)
        notes.push_back(line);
    ASSERT_EQ(notes.size(), c.notes.size()) << read_file("res.txt");
    for (std::size_t i = 0; i < notes.size(); ++i)
      EXPECT_EQ(notes[i].rfind(c.notes[i], 0), 0u) << notes[i];
    const std::string csv = read_file("out.csv");
    EXPECT_EQ(csv.find(",spatial,1,,,partial_condition,") != std::string::npos,
              c.condition_rows)
        << csv.substr(0, 200);

    // The interactive program on the same data: its report has no such note
    // (the console edition's dialogue is scripted here).
    if (edition::SPACE_LAG_LIMIT != 10) continue;
    const std::string input =
        "data.txt\nplain.txt\nO\ny\n1\n8\ny\n2\n8\ny\n3\n3\ny\n5\n3\ny\n6\n3\ny\n7\n0\n"
        "y\n10\n0\nn\n" +
        std::string(40, '\n') + "n\n";
    run_program_in(dir.path(), input, 30);
    EXPECT_NE(read_file("plain.txt").find("Partials"), std::string::npos);
    EXPECT_EQ(read_file("plain.txt").find("NOTE: the "), std::string::npos);
  }
}

}  // namespace
}  // namespace varnock::testing
