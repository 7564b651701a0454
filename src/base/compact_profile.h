// Edition profile of the compact edition (varnockw): everything that differs
// between the two deliverables, for this one. Code outside this header reads
// these names and never asks which edition it is built for.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/real6.h"

namespace varnock {

using REAL = Real6;

namespace edition {

inline constexpr const char* PROGRAM_NAME = "varnockw";

// Largest spatial lag order after reconciliation; every table indexed by spatial
// lag order has entries 0 .. SPACE_LAG_LIMIT.
inline constexpr int SPACE_LAG_LIMIT = 7;

// Defaults that differ between the editions.
inline constexpr std::int16_t DEFAULT_MAX_TEMP_LAG = 3;
inline constexpr long double DEFAULT_ASYMPTOTE = 0.0L;
inline constexpr std::int16_t DEFAULT_TRANSFORM_CODE = 0;

// Dialogue texts that differ between the editions.
inline constexpr const char* LISTING_LINE_5 = "Parameters Description (between parenthesis):";
inline constexpr const char* LISTING_ITEM_6 = "6) Spatial lag order - maximum is 7 - (";
inline constexpr const char* CHANGE_PROMPT_ITEM_6 = "Spatial lag order (maximum is 7): ";

// The change menu is drawn once per call, without values; a further change asks
// again below the previous exchange.
inline constexpr bool MENU_DRAWN_ONCE = true;
// Flags are read as signed whole numbers and stored as their low 8 bits.
inline constexpr bool SIGNED_FLAGS = true;

// Largest order of a block that DETERMINANT accepts (the largest minor of RP).
inline constexpr int DETERMINANT_SIZE = 40;
// ln 10 for the power of ten of DETERMINANT, computed when needed.
inline long double ln_10() {
  return std::log(10.0L);
}

// Besag reconciliation: the largest spatial lag order allowed for a lattice whose
// larger side is `size` (3 or more), and the note shown when an order is reset.
struct BesagLimit {
  int allowed;
  const char* note;
};
inline BesagLimit besag_limit(int size) {
  constexpr const char* TOO_BIG = "NOTE: Max space lag too big --- value reset";
  constexpr const char* OVER_LIMIT = "NOTE: Max space lag exceeds program limit --- value reset";
  switch (size) {
    case 3:
      return {2, TOO_BIG};
    case 4:
      return {2, TOO_BIG};
    case 5:
      return {4, TOO_BIG};
    default:
      return {7, OVER_LIMIT};
  }
}

// The run-time error report: the single line "Runtime error N at SSSS:OOOO."
// The place is the fault's code address relative to the program's load address,
// split into two 16-bit halves. This edition's report names nothing more.
inline std::string runtime_error_report(int number, std::uintptr_t place,
                                        std::string_view /*details*/) {
  char head[64];
  std::snprintf(head, sizeof head, "Runtime error %d at %04X:%04X.", number,
                static_cast<unsigned>((place >> 16) & 0xFFFF),
                static_cast<unsigned>(place & 0xFFFF));
  return std::string(head) + "\n";
}

}  // namespace edition
}  // namespace varnock
