// Test support: a fixture for the tests of one layer, with that layer's own
// state (DataProgram, NeighbourProgram, ...) on a scripted console. It needs
// no whole Program and no directory: a test that uses it touches no file.
#pragma once

#include <gtest/gtest.h>

#include "helpers/script_console.h"

namespace varnock::testing {

template <typename State>
class LayerTest : public ::testing::Test {
 protected:
  LayerTest() : p(console) {}

  ScriptedConsole console;
  State p;
};

}  // namespace varnock::testing
