// Many sessions of the built executable with random parameters (inside and
// outside their ranges), random dialogue answers and random data files (values
// outside the transformations' domains, constant lattices, short files, words).
// Every session must end with status 0, a documented run-time error number, or
// the end of its input after a refusal; never a crash, a hang or another number,
// and its results file must end with a complete line. Seeded and repeatable.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

struct Session {
  std::string input;
  std::string data;
};

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  Session next() {
    Session s;
    int rows = 15, columns = 5, times = 9;
    std::ostringstream in;
    in << "data.txt\nresults.txt\n" << (chance(0.2) ? "A" : "O") << "\n";
    // The dialogue: a few random changes.
    int changes = pick(0, 6);
    if (changes == 0) {
      in << "n\n";
    } else {
      in << "y\n";
      for (int i = 0; i < changes; ++i) {
        int item = pick(1, 13);
        in << item << "\n";
        switch (item) {
          case 1:
            rows = dimension();
            in << rows << "\n";
            break;
          case 2:
            columns = dimension();
            in << columns << "\n";
            break;
          case 3:
            times = dimension();
            in << times << "\n";
            break;
          case 4:
            in << std::string(static_cast<std::size_t>(pick(0, 120)), 'x') << "\n";
            break;
          case 5:
            in << pick(0, 8) << "\n";
            break;
          case 6:
            in << pick(-2, 12) << "\n";
            break;
          case 7:
            in << pick(-2, 8) << "\n";
            break;
          case 8:
            in << real_answer() << "\n";
            break;
          case 9:
            in << pick(0, 5) << "\n";
            break;
          case 10:
            in << pick(-1, 7) << "\n";
            break;
          default:
            in << (chance(0.1) ? std::string("-1") : std::to_string(pick(0, 2))) << "\n";
            break;
        }
        if (chance(0.02)) in << "oops\n";  // not a number where one is read
        in << (i + 1 < changes ? "y\n" : "n\n");
      }
    }
    // Weights and barrier strengths, in case they are asked for: the rest of
    // each line is discarded after the values needed.
    in << "1 0.5 0.25 0.2 0.1 0.1 0.1 0.1 0.1 0.1 0.1\n";
    in << "1 0.5 1 1 0.8 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n";
    // Every pause takes any line; "n" also ends the program at "Another run?".
    for (int i = 0; i < 200; ++i)
      in << "n\n";
    s.input = in.str();
    s.data = data(rows, columns, times);
    return s;
  }

 private:
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  int dimension() {
    if (chance(0.15)) {
      const int odd[] = {0, -1, 21, 30, 32767};
      return odd[pick(0, 4)];
    }
    return pick(1, 20);
  }
  std::string real_answer() {
    const char* forms[] = {"80", "100.0", "1E2", "0", "-5", "40.5", "1e30", "0.001"};
    return forms[pick(0, 7)];
  }
  std::string data(int rows, int columns, int times) {
    rows = rows < 1 || rows > 20 ? 20 : rows;
    columns = columns < 1 || columns > 20 ? 20 : columns;
    times = times < 1 || times > 20 ? 20 : times;
    std::ostringstream out;
    int kind = pick(0, 9);  // 0..5 plain, 6 out of domain, 7 constant, 8 short, 9 word
    long cells = static_cast<long>(rows) * columns * times;
    long stop = kind == 8 ? pick(0, static_cast<int>(cells)) : cells + 1;
    long written = 0;
    for (int t = 0; t < times; ++t) {
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          if (written++ == stop) return out.str();
          double v = std::uniform_real_distribution<double>(0.5, 79.0)(rng_);
          if (kind == 7 && t % 2 == 0) v = 5;
          if (kind == 6 && chance(0.05)) v = chance(0.5) ? -3 : 120;
          if (kind == 9 && chance(0.01)) {
            out << "abc ";
            continue;
          }
          out << v << (c + 1 < columns ? " " : "\n");
        }
      }
      out << "\n";
    }
    return out.str();
  }

  std::mt19937 rng_;
};

bool ends_with_complete_line(const std::string& text) {
  return text.empty() || text.back() == '\n';
}

TEST(RandomSessions, EverySessionEndsInADocumentedWay) {
  const int SESSIONS = 300;
  Generator generator(20261222);
  std::map<std::string, int> outcomes;
  for (int i = 0; i < SESSIONS; ++i) {
    Session s = generator.next();
    TempDir dir;
    write_file("data.txt", s.data);
    write_file("results.txt", "earlier results\n");
    RunResult r = run_program_in(dir.path(), s.input, 30);
    std::string outcome;
    switch (r.status) {
      case 0:
        outcome = r.output.find("EXECUTION TERMINATED") != std::string::npos ? "fatal message"
                                                                             : "normal end";
        break;
      case 1:
        outcome = "end of input";
        break;
      case 2:
      case 100:
      case 106:
      case 200:
      case 205:
      case 207:
        outcome = "run-time error " + std::to_string(r.status);
        EXPECT_NE(r.output.find("Runtime error " + std::to_string(r.status) + " at"),
                  std::string::npos)
            << "session " << i;
        break;
      default:
        ADD_FAILURE() << "session " << i << " ended with status " << r.status << "\n"
                      << r.output.substr(r.output.size() > 2000 ? r.output.size() - 2000 : 0)
                      << r.errors;
        outcome = "other " + std::to_string(r.status);
    }
    ++outcomes[outcome];
    std::string results = read_file(dir.path() + "/results.txt");
    EXPECT_TRUE(ends_with_complete_line(results)) << "session " << i;
    if (s.input.rfind("data.txt\nresults.txt\nA\n", 0) == 0) {
      EXPECT_EQ(results.rfind("earlier results\n", 0), 0u) << "appending keeps what was there";
    }
  }
  std::cout << "[ sessions ] " << SESSIONS << " tried:";
  for (const auto& [outcome, n] : outcomes)
    std::cout << " " << outcome << " " << n << ";";
  std::cout << "\n";
}

}  // namespace
}  // namespace varnock::testing
