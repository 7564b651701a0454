// Test support: fixtures for the tests of one layer, with the state that the
// layer's procedures take (the shared state and the state structs of the
// layer and those below it) on a scripted console. They need no whole Program
// and leave the current directory as it is.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "base/program_base.h"
#include "data/data_state.h"
#include "data/lattice.h"
#include "helpers/script_console.h"
#include "helpers/test_files.h"
#include "neighbours/neighbour_state.h"
#include "neighbours/weights.h"
#include "report/text_report.h"
#include "run/initialize.h"
#include "run/reconcile.h"
#include "spacetime/analysis_inputs.h"
#include "spacetime/matrix.h"

namespace varnock::testing {

// The state of the data preparation's procedures, gathered so that a test
// writes p.ROWS, p.SERIES and passes p for each of them.
struct DataLayer : ProgramBase, DataState, LatticeState {
  explicit DataLayer(Console& c) : ProgramBase(c) {}
};

// The same for the neighbourhood's procedures.
struct NeighbourLayer : ProgramBase, LatticeState, WeightState, NeighbourState {
  explicit NeighbourLayer(Console& c) : ProgramBase(c) {}
};

// The same for the classic analyses (AnalysisInputs(p), and p as the
// correlation matrix).
struct AnalysisLayer : ProgramBase,
                       LatticeState,
                       WeightState,
                       NeighbourState,
                       CorrelationState,
                       AnalysisSettings {
  explicit AnalysisLayer(Console& c) : ProgramBase(c) {}
};

template <typename State>
class LayerTest : public ::testing::Test {
 protected:
  LayerTest() : p(console) {}

  ScriptedConsole console;
  State p;
};

// The temporary directory of a fixture, a base of its own so that it is made
// before the state whose files it holds and removed after.
struct FixtureDirectory {
  TestDirectory dir;
};

// A layer's state with the edition's defaults whose tables go to the text
// report: FILOUT is "results.txt" of a temporary directory (created anew), OUT
// the console, and the scratch files (when the state has them) "Temp1" and
// "Temp2" of that directory.
template <typename State>
class ReportedLayerTest : protected FixtureDirectory, public LayerTest<State> {
 protected:
  ReportedLayerTest() : report(this->p) {
    State& p = this->p;
    INITIALIZE(p);
    p.FILOUT.bind_file(dir.file("results.txt"));
    p.FILOUT.rewrite();
    p.OUT.bind_console(&this->console);
    p.OUT.rewrite();
    p.TABLES.add(report);
    if constexpr (std::is_base_of_v<LatticeState, State>) {
      p.TEMP_FILE1.bind(dir.file("Temp1"));
      p.TEMP_FILE2.bind(dir.file("Temp2"));
    }
  }

  // The derived values of a run, as the run driver sets them (steps 5 to 8).
  void derive() { derive_run_values(this->p); }
  // The results file as written so far.
  std::string results() { return read_file(dir.file("results.txt")); }

  TextReport report;
};

}  // namespace varnock::testing
