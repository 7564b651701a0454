// Test support: a fixture for the tests of one layer, with the state that the
// layer's procedures take (the shared state and the state structs of the
// layer and those below it) on a scripted console. It needs no whole Program
// and no directory: a test that uses it touches no file unless it binds one.
#pragma once

#include <gtest/gtest.h>

#include "base/program_base.h"
#include "data/data_state.h"
#include "data/lattice.h"
#include "helpers/script_console.h"
#include "neighbours/neighbour_state.h"
#include "neighbours/weights.h"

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

template <typename State>
class LayerTest : public ::testing::Test {
 protected:
  LayerTest() : p(console) {}

  ScriptedConsole console;
  State p;
};

}  // namespace varnock::testing
