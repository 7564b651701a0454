#include "neighbours/weights.h"

#include <cassert>
#include <string>

#include "base/console.h"
#include "base/messages.h"
#include "base/notation.h"
#include "base/program_base.h"
#include "base/runtime_error.h"

namespace varnock {

void KeyboardLists::begin(ValueList list, int /*count*/, int last) {
  console_.clear_screen();
  if (list == ValueList::WEIGHTS) {
    console_.write("Enter weights from 0 to " + integer(last, 0) + ", separated by spaces.\n");
  } else {
    console_.write("Enter barrier strength for all lattice columns (1 to " + integer(last, 0) +
                   ")\n");
    console_.write("Separate values with spaces.\n");
  }
}

long double KeyboardLists::next() {
  return keyboard_.read_real();
}

void KeyboardLists::end() {
  keyboard_.discard_line();
}

void GivenLists::begin(ValueList list, int count, int /*last*/) {
  current_ = list == ValueList::WEIGHTS ? &weights_ : &barriers_;
  at_ = 0;
  assert(current_->size() >= static_cast<std::size_t>(count));
  (void)count;
}

long double GivenLists::next() {
  return (*current_)[at_++];
}

int typed_weight_count(int MAX_SPACE_LAG, bool SPACE_DIFF) {
  return (SPACE_DIFF && MAX_SPACE_LAG == 0 ? 1 : MAX_SPACE_LAG) + 1;
}

void SELECT_WEIGHT(ProgramBase& p, WeightState& w, ListSource& lists) {
  ProcedureScope scope("SELECT_WEIGHT");
  // Spatial differencing reads the lag-1 weight even when the run's spatial lag
  // order is 0, so that weight is set too.
  const int top = typed_weight_count(p.MAX_SPACE_LAG, p.SPACE_DIFF) - 1;
  switch (p.WT_CHOICE) {
    case 1:
      for (int k = 0; k <= top; ++k)
        w.WEIGHT[k] = 1.0L;
      break;
    case 2:
      w.WEIGHT[0] = 1.0L;
      for (int k = 1; k <= top; ++k)
        w.WEIGHT[k] = 1.0L / k;
      break;
    case 3:
      w.WEIGHT[0] = 1.0L;
      for (int k = 1; k <= top; ++k)
        w.WEIGHT[k] = 1.0L / (k * k);
      break;
    case 4:
      lists.begin(ValueList::WEIGHTS, top + 1, top);
      for (int k = 0; k <= top; ++k)
        w.WEIGHT[k] = lists.next();
      lists.end();
      break;
    default:
      p.MESSAGE = "Value for weighting code is not a valid option.";
      ERROR_MESSAGE(p, p.MESSAGE, FATAL);
  }

  if (p.BARRIER) {
    lists.begin(ValueList::BARRIER_STRENGTHS, p.COLUMNS, p.COLUMNS);
    for (int k = 1; k <= p.COLUMNS; ++k)
      w.BAR_STRENGTH[k] = lists.next();
    lists.end();
  } else {
    for (int k = 1; k <= p.COLUMNS; ++k)
      w.BAR_STRENGTH[k] = 1.0L;
  }
}

void SELECT_WEIGHT(ProgramBase& p, WeightState& w) {
  KeyboardLists keyboard(*p.console, p.keyboard);
  SELECT_WEIGHT(p, w, keyboard);
}

const char* weighting_scheme_name(int choice) {
  switch (choice) {
    case 1:
      return "binary";
    case 2:
      return "inverse of lag distance";
    case 3:
      return "inverse of squared lag distance";
    case 4:
      return "supplied by user";
  }
  return "";
}

}  // namespace varnock
