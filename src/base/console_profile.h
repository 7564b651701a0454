// Edition profile of the console edition (varnock): everything that differs
// between the two deliverables, for this one. Code outside this header reads
// these names and never asks which edition it is built for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/real8.h"

namespace varnock {

using REAL = Real8;

namespace edition {

inline constexpr const char* PROGRAM_NAME = "varnock";

// Largest spatial lag order after reconciliation; every table indexed by spatial
// lag order has entries 0 .. SPACE_LAG_LIMIT.
inline constexpr int SPACE_LAG_LIMIT = 10;

// Defaults that differ between the editions.
inline constexpr std::int16_t DEFAULT_MAX_TEMP_LAG = 0;
inline constexpr long double DEFAULT_ASYMPTOTE = 80.0L;
inline constexpr std::int16_t DEFAULT_TRANSFORM_CODE = 1;

// Dialogue texts that differ between the editions.
inline constexpr const char* LISTING_LINE_5 =
    "Parameters Description (current values between parenthesis):";
inline constexpr const char* LISTING_ITEM_6 = "6) Spatial lag order - maximum is 10 - (";
inline constexpr const char* CHANGE_PROMPT_ITEM_6 = "Spatial lag order (maximum is 10): ";

// The change menu is redrawn with the current values at every pass.
inline constexpr bool MENU_DRAWN_ONCE = false;
// Flags are read as unsigned whole numbers 0..255; a minus sign is invalid.
inline constexpr bool SIGNED_FLAGS = false;

// Largest order of a block that DETERMINANT accepts (the largest minor of RP).
inline constexpr int DETERMINANT_SIZE = 55;
// ln 10 for the power of ten of DETERMINANT.
inline long double ln_10() {
  return 2.302585092994046L;
}

// Besag reconciliation: the largest spatial lag order allowed for a lattice whose
// larger side is `size` (3 or more), and the note shown when an order is reset.
// Besag cell sets exist for lags 1 to 7 only, so no size allows more than 7.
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
    case 6:
      return {5, TOO_BIG};
    case 7:
      return {6, TOO_BIG};
    case 8:
      return {7, TOO_BIG};
    default:
      return {7, OVER_LIMIT};
  }
}

// The run-time error report: "Runtime error N at $ADDRESS", the lines that
// locate the fault, and an empty line.
inline std::string runtime_error_report(int number, std::uintptr_t place,
                                        std::string_view details) {
  char head[64];
  std::snprintf(head, sizeof head, "Runtime error %d at $%08lX\n", number,
                static_cast<unsigned long>(place));
  std::string report = head;
  report += details;
  if (!details.empty() && details.back() != '\n') report += '\n';
  report += '\n';
  return report;
}

}  // namespace edition
}  // namespace varnock
