// Benchmark of whole runs: the largest analyses the console edition accepts,
// timed in-process over a scripted console. Prints the time of one run of each.
//   build/bench_runs [repetitions]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "helpers/script_console.h"
#include "run/initialize.h"
#include "run/program.h"
#include "run/run_driver.h"
#include "base/runtime_error.h"

namespace {

using namespace varnock;

void write_data(const char* name) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(1.0, 79.0);
  std::ofstream out(name);
  for (int t = 0; t < 20; ++t)
    for (int r = 0; r < 20; ++r) {
      for (int c = 0; c < 20; ++c)
        out << value(rng) << (c < 19 ? ' ' : '\n');
    }
}

double time_run(const std::string& changes, int repetitions) {
  std::string script = "y\n" + changes;
  for (int i = 0; i < 60; ++i)
    script += "n\n";
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repetitions; ++i) {
    varnock::testing::ScriptedConsole console(script, false);
    auto p = std::make_unique<Program>(console);
    INITIALIZE(*p);
    p->FILOUT.bind_file("bench.out");
    p->FILOUT.rewrite();
    p->IN_FILE.bind("bench.dat", &p->keyboard);
    p->TEMP_FILE1.bind("Temp1");
    p->TEMP_FILE2.bind("Temp2");
    attach_program(p.get());
    one_run(*p);
    attach_program(nullptr);
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() / repetitions;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = argc > 1 ? std::atoi(argv[1]) : 3;
  std::string dir = (std::filesystem::temp_directory_path() / "varnock-bench").string();
  std::filesystem::create_directories(dir);
  if (chdir(dir.c_str()) != 0) return 1;
  install_fault_traps();
  write_data("bench.dat");
  const std::string lattice = "1\n20\ny\n2\n20\ny\n3\n20\ny\n";
  std::printf("space-time, 20 x 20 x 20, K 5, L 10, queen: %8.3f s per run\n",
              time_run(lattice + "7\n5\ny\n6\n10\ny\n5\n3\nn\n", repetitions));
  std::printf("purely spatial, 20 x 20 x 20, L 10, square: %8.3f s per run\n",
              time_run(lattice + "7\n0\ny\n6\n10\ny\n5\n4\nn\n", repetitions));
  return 0;
}
