// The program-wide state that every layer shares: the parameters, the report
// channels, the console and its keyboard, the message line and the table
// writer. Each layer above keeps its own variables in small state structs of
// its own (DataState, LatticeState, WeightState, NeighbourState, ...); a
// procedure takes this state and those structs it reads or writes, and the
// run's Program (run/program.h) holds them all.
#pragma once

#include <functional>
#include <string_view>

#include "base/keyboard.h"
#include "base/parameters.h"
#include "base/report_channels.h"
#include "base/table_writer.h"
#include "base/text.h"
#include "base/work_tally.h"

namespace varnock {

class Console;

struct ProgramBase : ParameterSet, ReportChannels {
  explicit ProgramBase(Console& c) : console(&c), keyboard(c) {}
  ProgramBase(const ProgramBase&) = delete;
  ProgramBase& operator=(const ProgramBase&) = delete;
  virtual ~ProgramBase() = default;

  // Closes every file the program keeps open, at its end: the layers above add
  // theirs first (the scratch files), then the results file and OUT.
  virtual void close_files();

  Console* console;
  Keyboard keyboard;
  // Scratch line: carries a message to ERROR_MESSAGE and assembles two lines of
  // the run summary.
  MESS MESSAGE;
  // Every number of every table goes out through this writer.
  TableWriter TABLES;
  // When set, receives every message of ERROR_MESSAGE as well (a batch run
  // copies them to standard error).
  std::function<void(std::string_view message, bool fatal)> message_copy;
  // The analyses' inner work since the program started.
  WorkTally TALLY;
};

}  // namespace varnock
