// A binary64 run for the MPI analysis probe and the tests that check it: the
// case as command-line words, its seeded series (a smooth field plus noise,
// missing cells where asked), its run parameters, and every value the
// analysis writes as text with the value's exact bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/table_writer.h"
#include "data/lattice_series.h"
#include "engine/binary64_analysis.h"

namespace varnock::testing {

// Carries one test case between two processes and turns it into identical inputs on both sides. A
// test passes the words of case_words to the probe, whose case_of rebuilds the case; each side
// then calls case_series and case_run. These two depend on nothing but the case's fields, so the
// inputs agree and a difference in the text PrintedTables collects comes from the analysis. A new
// field therefore has to go through both case_words and case_of.
struct AnalysisCase {
  int rows = 37, columns = 23, times = 5;
  int mask = ROOK;  // MASK_TYPE
  int max_lag = 3, max_temp_lag = 1;
  bool missing = false, barriers = false, temporal_diff = false, spatial_diff = false;
  bool time_centring = false;
  // A transformation's code (TRANSFORM_TYPE), with the asymptote 100; 0: none.
  int transform = 0;
  int weights = 1;  // scheme: 1 binary, 2 inverse, 3 inverse square
  int threads = 1;
};

inline std::vector<std::string> case_words(const AnalysisCase& c) {
  std::vector<std::string> w;
  // These eight numbers are positional: their order must match the pointers in case_of, and their
  // count its bound of 8.
  for (const int v :
       {c.rows, c.columns, c.times, c.mask, c.max_lag, c.max_temp_lag, c.weights, c.threads})
    w.push_back(std::to_string(v));
  if (c.missing) w.push_back("--missing");
  if (c.barriers) w.push_back("--barriers");
  if (c.temporal_diff) w.push_back("--temporal-diff");
  if (c.spatial_diff) w.push_back("--spatial-diff");
  if (c.time_centring) w.push_back("--time-centring");
  // Code 0 is left out because case_of starts from a default case, which already holds 0.
  if (c.transform != 0) {
    w.push_back("--transform");
    w.push_back(std::to_string(c.transform));
  }
  return w;
}

// The case from words[0 ..]; the words it does not know are left to the
// caller (`rest`).
inline AnalysisCase case_of(int n, char** words, std::vector<std::string>& rest) {
  AnalysisCase c;
  int* numbers[] = {&c.rows,    &c.columns,      &c.times,   &c.mask,
                    &c.max_lag, &c.max_temp_lag, &c.weights, &c.threads};
  for (int i = 0; i < n; ++i) {
    // With fewer than eight words the remaining numbers keep their defaults. A flag placed among
    // the first eight is read as a number, giving 0.
    if (i < 8) {
      *numbers[i] = std::atoi(words[i]);
    } else if (std::strcmp(words[i], "--missing") == 0) {
      c.missing = true;
    } else if (std::strcmp(words[i], "--barriers") == 0) {
      c.barriers = true;
    } else if (std::strcmp(words[i], "--temporal-diff") == 0) {
      c.temporal_diff = true;
    } else if (std::strcmp(words[i], "--spatial-diff") == 0) {
      c.spatial_diff = true;
    } else if (std::strcmp(words[i], "--time-centring") == 0) {
      c.time_centring = true;
    } else if (std::strcmp(words[i], "--transform") == 0 && i + 1 < n) {
      // The increment consumes the code so that it is not parsed again as a word; a final
      // --transform with no code after it goes to rest.
      c.transform = std::atoi(words[++i]);
    } else {
      // Order is kept, so an unknown option and its value stay neighbours, as the probe's search
      // for --memory-rank needs.
      rest.push_back(words[i]);
    }
  }
  return c;
}

// A stateless mixer relying on unsigned wraparound: neighbouring cell indices give unrelated bits,
// and the same index gives the same bits in every process.
inline std::uint64_t case_mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

inline LatticeSeries case_series(const AnalysisCase& c) {
  LatticeSeries s(c.rows, c.columns, c.times);
  for (int t = 1; t <= c.times; ++t)
    for (int r = 1; r <= c.rows; ++r)
      for (int col = 1; col <= c.columns; ++col) {
        const std::uint64_t h = case_mix(s.index(t, r, col));
        // The noise uses the same h, so asking for missing cells leaves the values of the others
        // unchanged.
        if (c.missing && h % 19 == 5) {
          s.set_missing(t, r, col);
          continue;
        }
        // The top 53 bits fit a double exactly, so this lies in [0, 1); h >> 11 equal to 2^52
        // gives 0.5.
        const double noise = static_cast<double>(h >> 11) * 0x1p-53;
        // Values stay between about 40 and 65: positive for logarithms and roots, and below the
        // asymptote of 100 set in case_run.
        s.set_value(t, r, col, 50.0 + 10.0 * std::sin(0.3 * r + 0.2 * col + 0.5 * t) + 5.0 * noise);
      }
  return s;
}

inline Binary64Run case_run(const AnalysisCase& c) {
  Binary64Run run;
  LatticeDesign& d = run.design;
  d.rows = c.rows;
  d.columns = c.columns;
  d.mask = static_cast<MASK_TYPE>(c.mask);
  d.max_lag = c.max_lag;
  d.weight = scheme_weights(c.weights, c.max_lag);
  d.barrier = c.barriers;
  // Columns count from 1, hence the extra entry at index 0.
  d.bar_strength.assign(static_cast<std::size_t>(c.columns) + 1, 1.0);
  if (c.barriers) {
    // The first test wins: column 2 gets 0.25, column 3 gets 0, and column 17, which meets both
    // conditions, gets 0.25.
    for (int k = 1; k <= c.columns; ++k)
      d.bar_strength[static_cast<std::size_t>(k)] = k % 5 == 2 ? 0.25 : k % 7 == 3 ? 0.0 : 1.0;
  }
  run.max_temp_lag = c.max_temp_lag;
  run.temporal_diff = c.temporal_diff;
  run.spatial_diff = c.spatial_diff;
  run.time_centring = c.time_centring;
  run.transform = static_cast<TRANSFORM_TYPE>(c.transform);
  run.asymptote = 100.0;
  run.threads = c.threads;
  return run;
}

// Every piece the analysis writes, one line each, values as hexadecimal
// floats (their exact bits).
class PrintedTables : public TableConsumer {
 public:
  // Grows in call order, so comparing two texts also checks the order in which tables and values
  // arrive.
  std::string text;
  void begin_table(Table table, int time) override { line("table", table, time); }
  void begin_row(const Place&) override {}
  void value(const Place& p, long double v) override {
    char out[160];
    // The value is narrowed to double for %a, so differences beyond double precision do not show.
    std::snprintf(out, sizeof out, "%d %d %d %d %d %a\n", static_cast<int>(p.table),
                  static_cast<int>(p.statistic), p.time, p.temporal_lag, p.spatial_lag,
                  static_cast<double>(v));
    text += out;
  }
  void end_row(const Place&) override {}
  void end_table(Table, int) override {}
  void no_variation(Table table, int time) override { line("no variation", table, time); }
  void end_analysis(Analysis a) override {
    text += "end " + std::to_string(static_cast<int>(a)) + "\n";
  }

 private:
  void line(const char* what, Table table, int time) {
    text += std::string(what) + " " + std::to_string(static_cast<int>(table)) + " " +
            std::to_string(time) + "\n";
  }
};

}  // namespace varnock::testing
