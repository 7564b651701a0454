// The analysis parameters, their derived values and the program-wide limits.
// Every procedure reads these directly; none receives them as arguments.
#pragma once

#include <cstdint>

#include "base/profile.h"
#include "base/text.h"

namespace varnock {

inline constexpr int TMAX = 20;  // most sample times
inline constexpr int RMAX = 20;  // most lattice rows
inline constexpr int CMAX = 20;  // most lattice columns

// The proximity patterns as the neighbour enumeration sees them.
enum MASK_TYPE { ROOK, BISHOP, QUEEN, SQUARE, BESAG, X, Y };

struct ParameterSet {
  // The thirteen user parameters, in the order of the dialogue.
  std::int16_t ROWS = 0;
  std::int16_t COLUMNS = 0;
  std::int16_t MAX_TIME = 0;
  MESS PROBLEM;
  std::int16_t CHPROX = 0;
  std::int16_t MAX_SPACE_LAG = 0;
  std::int16_t MAX_TEMP_LAG = 0;
  REAL ASYMPTOTE;
  std::int16_t WT_CHOICE = 0;
  std::int16_t TRANSFORM_CODE = 0;
  std::uint8_t B_FLAG = 0;
  std::uint8_t T_FLAG = 0;
  std::uint8_t S_FLAG = 0;
  // Destination of OUT: 0 the printer device, otherwise the console.
  std::int16_t OUTWHERE = 0;

  // Derived by the run driver at the start of every run.
  std::int16_t CELLS = 0;
  std::int16_t TIME = 0;  // lowered by one by READ_DATA with temporal differencing
  bool BARRIER = false;
  bool TEMP_DIFF = false;
  bool SPACE_DIFF = false;
  MASK_TYPE MASK = ROOK;
  std::int16_t SIZE = 0;
};

}  // namespace varnock
