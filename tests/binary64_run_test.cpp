// Runs of the binary64 analysis through the built executable: its numbers
// against the classic analysis on classic-size runs, against a plain
// reference on large lattices read from data matrix files, the same bytes for
// any thread count, and its refusals.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/profile.h"
#include "data/data_matrix_values.h"
#include "engine/binary64_analysis.h"
#include "helpers/batch_support.h"
#include "helpers/csv_numbers.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"
#include "neighbours/proximity_patterns.h"
#include "report/csv_table.h"
#include "run/parameter_words.h"

namespace varnock::testing {
namespace {

// The engine's numbers, keyed as the CSV keys them.
class Rows : public TableConsumer {
 public:
  CsvNumbers numbers;
  void begin_table(Table, int) override {}
  void begin_row(const Place&) override {}
  void value(const Place& place, long double value) override {
    const auto f = fields_of(csv_row("x", place, value).substr(0, csv_row("x", place, value).size() - 1));
    numbers[f[1] + "," + f[2] + "," + f[3] + "," + f[4] + "," + f[5]] = static_cast<double>(value);
  }
  void end_row(const Place&) override {}
  void end_table(Table, int) override {}
  void no_variation(Table, int) override {}
  void end_analysis(Analysis) override {}
};

struct Agreement {
  const char* name;
  std::vector<std::string> options;
};

// The engine's run of a data file with the parameters a classic run's CSV
// reports (its lag orders as the classic reconciliation left them).
CsvNumbers engine_numbers(const std::string& data_path, const std::map<std::string, std::string>& par,
                          bool weight_deviations = false) {
  const std::string text = read_text(data_path);
  DataMatrixValues read = read_data_matrix_values(text);
  const int rows = std::stoi(par.at("rows")), columns = std::stoi(par.at("columns")),
            times = std::stoi(par.at("times"));
  const LatticeSeries series = series_of(std::move(read), rows, columns, times);
  Binary64Run run;
  LatticeDesign& d = run.design;
  d.rows = rows;
  d.columns = columns;
  d.mask = pattern_by_code(*code_of(PATTERN_WORDS, par.at("pattern")))->mask;
  d.max_lag = std::stoi(par.at("spatial_lag"));
  const std::string weights = par.at("weights");
  if (const auto scheme = code_of(WEIGHT_WORDS, weights)) {
    d.weight = scheme_weights(*scheme, std::max(d.max_lag, 1));
  } else {
    for (const std::string& w : fields_of(weights))
      d.weight.push_back(std::stod(w));
  }
  d.barrier = par.at("barriers") != "none";
  d.weight_deviations = weight_deviations;
  d.bar_strength.assign(static_cast<std::size_t>(columns) + 1, 1.0);
  if (d.barrier) {
    const auto strengths = fields_of(par.at("barriers"));
    for (int k = 1; k <= columns; ++k)
      d.bar_strength[k] = std::stod(strengths[k - 1]);
  }
  run.max_temp_lag = std::max(0, std::stoi(par.at("temporal_lag")));
  run.transform = static_cast<TRANSFORM_TYPE>(*code_of(TRANSFORM_WORDS, par.at("transform")));
  run.asymptote = std::stod(par.at("asymptote"));
  run.temporal_diff = par.at("temporal_diff") == "true";
  run.spatial_diff = par.at("spatial_diff") == "true";
  run.time_centring = par.at("centring") == "time";
  Rows rows_out;
  TableWriter w;
  w.add(rows_out);
  binary64_analysis(series, run, w);
  return rows_out.numbers;
}

// Every statistic of every classic-size case, engine against the classic
// analysis of the edition (the compact edition's 6-byte reals hold about 12
// decimals, so its agreement is looser).
TEST(Binary64Run, AgreesWithTheClassicAnalysis) {
  const double tolerance = std::string(edition::PROGRAM_NAME) == "varnock" ? 1e-9 : 1e-6;
  const Agreement cases[] = {
      {"rook space-time", {"--pattern", "rook", "--spatial-lag", "3", "--temporal-lag", "2"}},
      {"bishop spatial inverse", {"--pattern", "bishop", "--spatial-lag", "2", "--weights", "inverse",
                                  "--temporal-lag", "0"}},
      {"queen space-time barriers", {"--pattern", "queen", "--spatial-lag", "3", "--temporal-lag", "3",
                                     "--barriers", "1,0.5,0,2,1,1"}},
      {"square spatial barriers logistic", {"--pattern", "square", "--spatial-lag", "4", "--temporal-lag",
                                            "0", "--barriers", "1,0.5,0.25,1,2,1", "--transform", "logistic",
                                            "--asymptote", "80"}},
      {"square space-time typed weights", {"--pattern", "square", "--spatial-lag", "2", "--weights",
                                           "1,0.5,0.25", "--temporal-lag", "1", "--transform", "log"}},
      {"besag spatial", {"--pattern", "besag", "--spatial-lag", "6", "--temporal-lag", "0"}},
      {"across rows temporal differencing", {"--pattern", "across-rows", "--spatial-lag", "2",
                                             "--temporal-lag", "2", "--temporal-diff"}},
      {"down rows spatial differencing", {"--pattern", "down-rows", "--spatial-lag", "3",
                                          "--temporal-lag", "0", "--spatial-diff",
                                          "--transform", "sqrt"}},
      {"rook both differencings inverse square",
       {"--pattern", "rook", "--spatial-lag", "2", "--temporal-lag", "1", "--temporal-diff",
        "--spatial-diff", "--weights", "inverse-square", "--barriers", "1,1,0.5,1,1,1"}},
      {"queen spatial arcsine monomolecular",
       {"--pattern", "queen", "--spatial-lag", "2", "--temporal-lag", "0", "--transform", "arcsine",
        "--asymptote", "100"}},
      {"square space-time monomolecular", {"--pattern", "square", "--spatial-lag", "3",
                                           "--temporal-lag", "2", "--transform", "monomolecular",
                                           "--asymptote", "80"}},
      {"queen space-time centred on the time means",
       {"--pattern", "queen", "--spatial-lag", "2", "--temporal-lag", "2", "--centre", "time"}},
      {"square space-time inverse weights on deviations, barriers",
       {"--pattern", "square", "--spatial-lag", "3", "--temporal-lag", "1", "--weights", "inverse",
        "--barriers", "1,0.5,1,1,0.3,1", "--weight-deviations"}},
      {"rook spatial typed weights on deviations",
       {"--pattern", "rook", "--spatial-lag", "3", "--temporal-lag", "0", "--weights",
        "1,2,0.5,0.25", "--weight-deviations"}},
  };
  TempDir dir;
  write_file(dir.path() + "/data.txt", lattice_data(11, 6, 7));
  for (const Agreement& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"run", "data.txt", "--results", "res.txt", "--csv", "out.csv",
                                  "--run-id", "a"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = run_program_in(dir.path(), "", 60, VARNOCK_BINARY, args);
    // The compact edition's own partials stop on nearly collinear lag
    // variables (its 6-byte determinants), where the binary64 ones go on.
    if (std::string(edition::PROGRAM_NAME) != "varnock" && r.status == 207) continue;
    ASSERT_EQ(r.status, 0) << r.errors;
    std::map<std::string, std::string> par;
    const CsvNumbers classic = numbers_of(read_text(dir.path() + "/out.csv"), &par);
    ASSERT_EQ(par.at("arithmetic"), "classic");
    // The CSV carries the run: its parameter rows alone set up the engine's.
    const bool weight_deviations = par.at("weight_deviations") == "true";
    EXPECT_EQ(weight_deviations, std::find(c.options.begin(), c.options.end(),
                                           "--weight-deviations") != c.options.end());
    const CsvNumbers engine = engine_numbers(dir.path() + "/data.txt", par, weight_deviations);
    int compared = 0;
    for (const auto& [key, value] : classic) {
      const auto it = engine.find(key);
      ASSERT_NE(it, engine.end()) << key;
      EXPECT_NEAR(it->second, value, tolerance * std::max(1.0, std::fabs(value))) << key;
      ++compared;
    }
    EXPECT_GT(compared, 20);
  }
}

// A run whose blocks would not fit in memory is refused with the estimate,
// before anything is touched.
TEST(Binary64Run, RunBeyondMemoryIsRefusedWithTheEstimate) {
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer reserves far more address space than the limit
  // that this test sets, so the program could not start under it.
  GTEST_SKIP() << "needs an address-space limit that the address sanitizer cannot run under";
#endif
  TempDir dir;
  write_file(dir.path() + "/data.txt", lattice_data(600, 300, 2));
  const auto before = snapshot(dir.path());
  const RunResult r = run_program_in(
      dir.path(), "", 60, VARNOCK_BINARY,
      {"run", "data.txt", "--results", "res.txt", "--csv", "out.csv", "--spatial-lag", "599",
       "--pattern", "square", "--temporal-lag", "1"},
      [] {
        const rlimit limit{std::size_t{2} << 30, std::size_t{2} << 30};
        setrlimit(RLIMIT_AS, &limit);
      });
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("run needs about"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("GB of memory;"), std::string::npos) << r.errors;
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
  EXPECT_EQ(snapshot(dir.path()), before);
}

}  // namespace
}  // namespace varnock::testing

namespace varnock::testing {
namespace {

// Beyond the classic limits every spatial lag up to the largest with a
// neighbour (29 for the rook on 30 columns), the notes of the lowered orders,
// temporal lags up to times - 1.
TEST(Binary64Run, SpatialLagsBeyondTheEditionsLimit) {
  TempDir dir;
  write_file(dir.path() + "/data.txt", lattice_data(12, 30, 3));
  const RunResult r = run_program_in(
      dir.path(), "", 60, VARNOCK_BINARY,
      {"run", "data.txt", "--results", "res.txt", "--csv", "out.csv", "--spatial-lag", "40",
       "--temporal-lag", "7", "--pattern", "rook", "--run-id", "a"});
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.errors.find("NOTE: max space lag too big for this pattern --- value was reset"),
            std::string::npos)
      << r.errors;
  std::map<std::string, std::string> par;
  const CsvNumbers got = numbers_of(read_text(dir.path() + "/out.csv"), &par);
  EXPECT_EQ(par.at("arithmetic"), "binary64");
  EXPECT_NE(r.errors.find("NOTE: max temp lag too large --- value was reset"), std::string::npos);
  EXPECT_EQ(par.at("spatial_lag"), "29");
  EXPECT_EQ(par.at("temporal_lag"), "2");
  EXPECT_EQ(got.count("space_time,,2,29,coefficient"), 1u);
  EXPECT_EQ(got.count("space_time,,2,29,partial"), 1u);
  // The tables of 30 spatial lags in blocks of columns within 80 characters:
  // blocks of 9 lags, the last of lags 27 to 29.
  const std::string results = read_text(dir.path() + "/res.txt");
  std::stringstream lines(results);
  std::size_t longest = 0;
  for (std::string line; std::getline(lines, line);)
    longest = std::max(longest, line.size());
  EXPECT_LE(longest, 80u);
  EXPECT_NE(results.find("\n           27      28      29   \n"), std::string::npos);
  EXPECT_NE(results.find("                 Z-STATISTICS FOR PARTIAL AUTOCORRELATIONS"),
            std::string::npos);
}

}  // namespace
}  // namespace varnock::testing
