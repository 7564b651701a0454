// Benchmark of whole runs, in-process over a scripted console: the largest
// analyses of the edition it is built for (bench_runs: the console edition;
// bench_runsw: the compact edition), and a small lattice, where reading the
// scratch files back weighs most. One iteration is one run from the parameter
// listing to "Another run?". Beside the times, the counters of a run:
//   visits      neighbour values read into neighbour sums, and neighbours
//               looked up to list them
//   visits_min  one visit per neighbour of each (time, lag, cell) the
//               analysis uses
//   multiply_adds  products added into the sums of squares and of products
// (The square pattern's spatial lag order on a 5 x 5 lattice is at most 2.)
//   build/bench_runs [--benchmark_repetitions=N] [--benchmark_filter=REGEX] ...
#include <benchmark/benchmark.h>

#include <cfenv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>

#include "base/runtime_error.h"
#include "helpers/script_console.h"
#include "neighbours/neighbours.h"
#include "run/initialize.h"
#include "run/program.h"
#include "run/run_driver.h"

namespace {

using namespace varnock;

struct Case {
  const char* edition;  // the program the case belongs to
  int rows, columns, times;
  int pattern;  // the dialogue's code: 3 queen, 4 square
  int space_lag, temp_lag;
};

// The data file of a lattice: values 1 .. 79 from a seeded generator.
std::string data_file(int rows, int columns, int times) {
  const std::string name =
      "bench_" + std::to_string(rows) + "x" + std::to_string(columns) + "x" + std::to_string(times);
  if (std::filesystem::exists(name)) return name;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(1.0, 79.0);
  std::ofstream out(name);
  for (int t = 0; t < times; ++t) {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c)
        out << value(rng) << (c + 1 < columns ? ' ' : '\n');
    }
  }
  return name;
}

// The answers of one run: the parameters changed in the dialogue, no
// transformation, then a line for every pause and "n" at "Another run?".
std::string script(const Case& c) {
  auto item = [](int number, int value) {
    return std::to_string(number) + "\n" + std::to_string(value) + "\n";
  };
  std::string s = "y\n";
  s += item(1, c.rows) + "y\n" + item(2, c.columns) + "y\n" + item(3, c.times) + "y\n";
  s += item(5, c.pattern) + "y\n" + item(6, c.space_lag) + "y\n" + item(7, c.temp_lag) + "y\n";
  s += item(10, 0) + "n\n";
  for (int i = 0; i < 2 * c.times + 20; ++i)
    s += "n\n";
  return s;
}

// One visit per neighbour of each (time, lag, cell) the analysis of the run
// uses, by the run's reconciled parameters: lags 1 and above at every time in
// the purely spatial analysis; in the space-time analysis at the times 1 .. T - 1
// that the lagged variables reach.
double least_visits(const Program& p) {
  std::int64_t per_time = 0;
  for (int lag = 1; lag <= p.MAX_SPACE_LAG; ++lag) {
    for (int r = 1; r <= p.ROWS; ++r) {
      for (int c = 1; c <= p.COLUMNS; ++c)
        per_time += neighbour_count(p.MASK, p.ROWS, p.COLUMNS, lag, r, c);
    }
  }
  const int times = p.MAX_TEMP_LAG > 0 ? p.TIME - 1 : p.TIME;
  return static_cast<double>(per_time * times);
}

void whole_run(benchmark::State& state, Case c) {
  const std::string data = data_file(c.rows, c.columns, c.times);
  const std::string answers = script(c);
  std::unique_ptr<varnock::testing::ScriptedConsole> console;
  std::unique_ptr<Program> p;
  // The program's floating-point traps hold for the runs only: the library's
  // statistics of the repetitions may divide 0 by 0.
  install_fault_traps();
  for (auto _ : state) {
    p.reset();
    console = std::make_unique<varnock::testing::ScriptedConsole>(answers, false);
    p = std::make_unique<Program>(*console);
    INITIALIZE(*p);
    p->FILOUT.bind_file("bench.out");
    p->FILOUT.rewrite();
    p->IN_FILE.bind(data, &p->keyboard);
    p->TEMP_FILE1.bind("Temp1");
    p->TEMP_FILE2.bind("Temp2");
    attach_program(p.get());
    one_run(*p);
    attach_program(nullptr);
  }
  fedisableexcept(FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
  // The counters of the last run, every run doing the same work.
  state.counters["visits"] = static_cast<double>(p->TALLY.neighbour_visits);
  state.counters["visits_min"] = least_visits(*p);
  state.counters["multiply_adds"] = static_cast<double>(p->TALLY.multiply_adds);
}

const Case CASES[] = {
    {"varnock", 20, 20, 20, 4, 10, 5},  // the largest space-time run
    {"varnock", 20, 20, 20, 3, 10, 5},  //
    {"varnock", 20, 20, 20, 4, 10, 0},  // the largest purely spatial run
    {"varnock", 20, 20, 20, 3, 10, 0},  //
    {"varnock", 5, 5, 20, 4, 2, 5},     // few cells: the scratch records weigh most
    {"varnockw", 20, 20, 20, 4, 7, 5},  // the compact edition's largest runs
    {"varnockw", 20, 20, 20, 4, 7, 0},  //
};

std::string name_of(const Case& c) {
  std::string name = std::string(c.edition) + (c.temp_lag > 0 ? "/space_time/" : "/spatial/");
  name += std::to_string(c.rows) + "x" + std::to_string(c.columns) + "x" + std::to_string(c.times);
  name += c.pattern == 4 ? "/square" : "/queen";
  name += "/L" + std::to_string(c.space_lag) + "/K" + std::to_string(c.temp_lag);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "varnock-bench";
  std::filesystem::create_directories(dir);
  if (chdir(dir.c_str()) != 0) return 1;
  for (const Case& c : CASES) {
    if (std::string_view(c.edition) != edition::PROGRAM_NAME) continue;
    benchmark::RegisterBenchmark(name_of(c).c_str(), whole_run, c)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
