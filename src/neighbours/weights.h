// Lag weights and barrier strengths.
#pragma once

#include <vector>

#include "base/profile.h"
#include "base/parameters.h"

namespace varnock {

class Console;
class Keyboard;
struct ProgramBase;

struct WeightState {
  // WEIGHT[k] multiplies every neighbour value found at spatial lag k.
  REAL WEIGHT[edition::SPACE_LAG_LIMIT + 1];
  // BAR_STRENGTH[k]: the barrier between column k and column k + 1 (1..20).
  REAL BAR_STRENGTH[CMAX + 1];
};

// The lists SELECT_WEIGHT reads value by value: the typed weights (scheme 4)
// and the barrier strengths (barrier effects on).
enum class ValueList { WEIGHTS, BARRIER_STRENGTHS };

// Where the values of those lists come from.
class ListSource {
 public:
  virtual ~ListSource() = default;
  // `count` values of `list` follow; `last` is the number of the last entry
  // (the highest lag order, or the number of columns).
  virtual void begin(ValueList list, int count, int last) = 0;
  virtual long double next() = 0;
  virtual void end() = 0;
};

// The dialogue's source: each list is announced on a cleared screen and typed,
// blank-delimited, across lines; the rest of the last value's line is discarded.
class KeyboardLists : public ListSource {
 public:
  KeyboardLists(Console& console, Keyboard& keyboard) : console_(console), keyboard_(keyboard) {}
  void begin(ValueList list, int count, int last) override;
  long double next() override;
  void end() override;

 private:
  Console& console_;
  Keyboard& keyboard_;
};

// Lists given beforehand, taken in order. Contract: each list holds at least
// as many values as SELECT_WEIGHT asks for; values beyond are ignored, as the
// rest of a typed line is.
class GivenLists : public ListSource {
 public:
  GivenLists(std::vector<long double> weights, std::vector<long double> barrier_strengths)
      : weights_(std::move(weights)), barriers_(std::move(barrier_strengths)) {}
  void begin(ValueList list, int count, int last) override;
  long double next() override;
  void end() override {}

 private:
  std::vector<long double> weights_, barriers_;
  const std::vector<long double>* current_ = nullptr;
  std::size_t at_ = 0;
};

// The number of typed weights SELECT_WEIGHT reads for a spatial lag order:
// lags 0 to the order, and lag 1 too when spatial differencing needs it.
int typed_weight_count(int MAX_SPACE_LAG, bool SPACE_DIFF);

// Sets WEIGHT[0..MAX_SPACE_LAG] by WT_CHOICE and BAR_STRENGTH[1..COLUMNS]
// (read from `lists` under scheme 4 and with barrier effects on). With spatial
// differencing and a spatial lag order of 0 it sets WEIGHT[1] as well, since the
// differencing uses the lag-1 weight. An invalid WT_CHOICE is fatal.
// Reads WT_CHOICE, MAX_SPACE_LAG, BARRIER, SPACE_DIFF, COLUMNS of `p`; writes
// WEIGHT, BAR_STRENGTH of `w` and p.MESSAGE (on failure).
void SELECT_WEIGHT(ProgramBase& p, WeightState& w, ListSource& lists);
// The same with the lists typed at p's keyboard.
void SELECT_WEIGHT(ProgramBase& p, WeightState& w);

// The name of weighting scheme `choice` in the run summary ("binary",
// "inverse of lag distance", ...); "" for a code that names none.
const char* weighting_scheme_name(int choice);

}  // namespace varnock
