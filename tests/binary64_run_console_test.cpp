// Large runs of the binary64 analysis through the built executable (console
// edition only: the analysis is the same in both, and these runs are long):
// coefficients against a plain reference from data matrix files, and the same
// CSV bytes for any thread count.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "helpers/batch_support.h"
#include "helpers/csv_numbers.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

// ---- Large lattices from data matrix files against a plain reference.

// Values with three decimals, so that the file's text is the value.
void write_lattice(const std::string& path, int rows, int columns, int times, unsigned seed,
                   std::vector<double>& values) {
  // The generator's output is fixed by the standard and is reduced with % rather than a library
  // distribution, so a seed gives the same noise with any standard library.
  std::mt19937_64 g(seed);
  std::FILE* f = std::fopen(path.c_str(), "w");
  values.clear();
  values.reserve(static_cast<std::size_t>(rows) * columns * times);
  std::string line;
  for (int t = 0; t < times; ++t) {
    for (int r = 0; r < rows; ++r) {
      line.clear();
      for (int c = 0; c < columns; ++c) {
        // The wave gives 12000 to 28000 and the noise adds 0 to 4000, so v stays positive with two
        // digits before the point, as the digit arithmetic below needs. For v = 12045 the text is
        // 12.045: 12, then 0, 4 and 5.
        const int v = static_cast<int>(20000 + 8000 * std::sin(0.05 * r + 0.07 * c + 0.3 * t)) +
                      static_cast<int>(g() % 4001);
        char text[24];
        char* end = std::to_chars(text, text + sizeof text, v / 1000).ptr;
        *end++ = '.';
        *end++ = static_cast<char>('0' + v / 100 % 10);
        *end++ = static_cast<char>('0' + v / 10 % 10);
        *end++ = static_cast<char>('0' + v % 10);
        if (c > 0) line += ' ';
        line.append(text, end);
        // Pushed in file order, so cell (r, c) at time t has index (t * rows + r) * columns + c;
        // rook_reference relies on this layout.
        values.push_back(v / 1000.0);
      }
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), f);
    }
    // A blank line closes each time's matrix, the last one included.
    std::fputc('\n', f);
  }
  std::fclose(f);
}

// The rook pattern's space-time coefficients, by their definition: lag
// variables (k, l) at reference times s = K + 1 .. T, the neighbour mean of
// the cells l rows or columns away minus the grand mean, 0 without neighbours.
std::map<std::pair<int, int>, double> rook_reference(const std::vector<double>& x, int R, int C, int T,
                                                     int K, int L) {
  double total = 0;
  for (double v : x)
    total += v;
  // One mean over all cells and times; the sums below are not centred again on their own times.
  const double gm = total / static_cast<double>(x.size());
  const std::size_t n = static_cast<std::size_t>(R) * C;
  // field[t][l][cell]
  std::vector<std::vector<std::vector<double>>> field(T, std::vector<std::vector<double>>(L + 1));
  for (int t = 0; t < T; ++t) {
    const double* v = x.data() + n * t;
    for (int l = 0; l <= L; ++l) {
      std::vector<double>& f = field[t][l];
      f.assign(n, 0.0);
      for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
          if (l == 0) {
            f[r * C + c] = v[r * C + c] - gm;
            continue;
          }
          double sum = 0;
          int count = 0;
          const int dr[] = {l, -l, 0, 0}, dc[] = {0, 0, l, -l};
          for (int q = 0; q < 4; ++q) {
            const int rr = r + dr[q], cc = c + dc[q];
            // Neighbours off the lattice are dropped, not wrapped, and the mean is over those
            // left: corner (0, 0) has two at l = 2, (2, 0) and (0, 2).
            if (rr < 0 || rr >= R || cc < 0 || cc >= C) continue;
            sum += v[rr * C + cc];
            ++count;
          }
          // The test on count avoids 0 / 0, as for the centre of a 3 x 3 lattice at l = 2.
          f[r * C + c] = count ? sum / count - gm : 0.0;
        }
    }
  }
  auto dot = [&](int t1, int l1, int t2, int l2) {
    long double s = 0;
    for (std::size_t i = 0; i < n; ++i)
      s += static_cast<long double>(field[t1][l1][i]) * field[t2][l2][i];
    return s;
  };
  std::map<std::pair<int, int>, double> r;
  for (int k = 1; k <= K; ++k)
    for (int l = 0; l <= L; ++l) {
      long double sxy = 0, sxx = 0, syy = 0;
      // s is 0-based here and starts at K for every k, so all coefficients use the same T - K
      // reference times and s - k is never negative. With T = 12 and K = 3, s runs from 3 to 11,
      // and k = 1 pairs it with 2 to 10.
      for (int s = K; s < T; ++s) {
        sxy += dot(s, 0, s - k, l);
        sxx += dot(s, 0, s, 0);
        syy += dot(s - k, l, s - k, l);
      }
      r[{k, l}] = static_cast<double>(sxy / std::sqrt(sxx * syy));
    }
  return r;
}

void expect_reference(int R, int C, int T, int K, int L) {
  TempDir dir;
  std::vector<double> values;
  write_lattice(dir.path() + "/big.txt", R, C, T, 17, values);
  // No transform, so that the program analyses the same values the reference is given.
  const RunResult r = run_program_in(
      dir.path(), "", 120, VARNOCK_BINARY,
      {"run", "big.txt", "--rows", std::to_string(R), "--columns", std::to_string(C), "--times",
       std::to_string(T), "--results", "res.txt", "--csv", "out.csv", "--pattern", "rook",
       "--spatial-lag", std::to_string(L), "--temporal-lag", std::to_string(K), "--run-id", "a",
       "--transform", "none"});
  ASSERT_EQ(r.status, 0) << r.errors;
  std::map<std::string, std::string> par;
  const CsvNumbers got = numbers_of(read_text(dir.path() + "/out.csv"), &par);
  // Shows that the coefficients compared below came from the binary64 analysis and not the classic
  // one.
  EXPECT_EQ(par.at("arithmetic"), "binary64");
  const auto want = rook_reference(values, R, C, T, K, L);
  for (const auto& [kl, value] : want) {
    const std::string key =
        "space_time,," + std::to_string(kl.first) + "," + std::to_string(kl.second) + ",coefficient";
    ASSERT_EQ(got.count(key), 1u) << key;
    // The tolerance is relative: a coefficient of 0.5 may differ by 5e-13.
    EXPECT_NEAR(got.at(key), value, 1e-12 * std::fabs(value)) << key;
  }
  EXPECT_NE(read_text(dir.path() + "/res.txt").find("Analysis             = binary64"),
            std::string::npos);
}

TEST(Binary64Run, FieldTrialAgreesWithThePlainReference) {
  expect_reference(60, 80, 12, 3, 20);
}

TEST(Binary64Run, LargeLatticeAgreesWithThePlainReference) {
  // The reference keeps a field for each time and lag: 6 x 3 fields of 4 million doubles, about
  // 576 MB.
  expect_reference(2000, 2000, 6, 2, 2);
}

// 1, 2 and 7 threads: the same CSV, byte for byte, with barriers.
TEST(Binary64Run, ThreadCountsGiveByteIdenticalCsv) {
  TempDir dir;
  std::vector<double> values;
  write_lattice(dir.path() + "/data.txt", 500, 700, 8, 23, values);
  // One strength per column. Multiples of 50 are tested first, so column 350, also a multiple of
  // 7, gets 0.25.
  std::string barriers;
  for (int k = 1; k <= 700; ++k)
    barriers += (k > 1 ? "," : "") + std::string(k % 50 == 0 ? "0.25" : (k % 7 == 0 ? "0.5" : "1"));
  std::string first;
  for (const char* threads : {"1", "2", "7"}) {
    const std::string csv = std::string("t") + threads + ".csv";
    // The run id is fixed so that it cannot make the texts differ; res.txt is reused and not
    // compared.
    const RunResult r = run_program_in(
        dir.path(), "", 120, VARNOCK_BINARY,
        {"run", "data.txt", "--results", "res.txt", "--csv", csv, "--pattern", "square",
         "--spatial-lag", "4", "--temporal-lag", "2", "--barriers", barriers, "--threads", threads,
         "--run-id", "same"});
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string text = read_text(dir.path() + "/" + csv);
    // Keeps empty or nearly empty output from passing as identical.
    EXPECT_GT(text.size(), 1000u);
    if (first.empty()) {
      first = text;
    } else {
      EXPECT_EQ(text, first) << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace varnock::testing
