// The tidy CSV: the consumer of the table writer that writes one row per
// number of every table of every run, with its place:
//
//   run,analysis,time,temporal_lag,spatial_lag,statistic,value
//
// The run is the run's id (unique across program starts). Each run begins with
// its parameter rows (analysis "run"), then, where its cells have a size, the
// distance of each spatial lag (analysis "lags"), then the numbers of its
// tables. Where the first run's times are dates, a column `date` after `time`
// holds the date of each row's time. A field
// that does not apply to a number is empty: the parameter rows and the aspatial
// rows have no lags, the grand statistics no time either, the trace check none
// of the three, the space-time tables no time, the purely spatial tables no
// temporal lag. Left out: the number of permutations and the seed at the head
// of each permutation table (they are parameter rows) and the z-statistics of
// spatial lag 0 of the purely spatial analysis, whose coefficient and partial
// are 1 by definition; so (run, analysis, time, temporal_lag, spatial_lag,
// statistic) is a key. The value is the shortest decimal text that reads back to the same
// binary64, which holds the program's real exactly. Line ends are LF; a field
// is quoted (RFC 4180) only where it holds a comma, a quote or a line end.
//
// Contract: the file is complete whenever it exists. It goes out through the
// one output path (base/output_file.h): each run writes the header, the rows
// of the earlier runs of this program start and its own rows as a new version,
// committed when the run ends. A run stopped by a fault, a fatal message or a
// signal leaves the file as the last complete run left it (or as it was
// before). A stream (a FIFO, a device, standard output) gets the header once
// and every row as it comes.
#pragma once

#include <string>
#include <vector>

#include "base/output_file.h"
#include "base/table_writer.h"

namespace varnock {

// The header line, without its line end.
inline constexpr const char* CSV_HEADER =
    "run,analysis,time,temporal_lag,spatial_lag,statistic,value";
// The header where the first run's times are dates: each row with a time has
// its date beside it, empty elsewhere.
inline constexpr const char* CSV_HEADER_WITH_DATES =
    "run,analysis,time,date,temporal_lag,spatial_lag,statistic,value";

// The CSV row of one number of the run with the id `run` (with its line end);
// with `date` (not null) the date field after the time.
std::string csv_row(const std::string& run, const Place& place, long double value,
                    const std::string* date = nullptr);
// The row of one parameter of the run: analysis "run", no time, no lags, the
// parameter's name as the statistic and its text as the value.
std::string csv_parameter_row(const std::string& run, const RunParameter& parameter,
                              bool dated = false);
// The row of the distance of spatial lag `lag`: analysis "lags", no time, no
// temporal lag, statistic "lag_distance".
std::string csv_lag_distance_row(const std::string& run, int lag, double distance,
                                 bool dated = false);

class CsvTable : public TableConsumer {
 public:
  // The caller has planned the target and checked it against the run's
  // other files; it claims output() before the first run.
  explicit CsvTable(OutputTarget target);
  CsvTable(const CsvTable&) = delete;
  CsvTable& operator=(const CsvTable&) = delete;

  OutputFile& output() { return output_; }

  // Writes the run's parameter rows; every later row carries the run's id.
  void begin_run(const RunDescription& run) override;
  void end_run() override;
  // A row "partial_condition" with the condition number, before the partials.
  void ill_conditioned(const Place& place, long double condition) override;
  void value(const Place& place, long double value) override;
  void begin_table(Table, int) override {}
  void begin_row(const Place&) override {}
  void end_row(const Place&) override {}
  void end_table(Table, int) override {}
  void no_variation(Table, int) override {}
  void end_analysis(Analysis) override {}

 private:
  void write(const std::string& text);
  // The row of a number of the run in progress, its date beside its time
  // where the header has dates.
  std::string row(const Place& place, long double value) const;

  bool is_stream() const;

  OutputFile output_;
  std::string complete_;  // the header and the rows of the complete runs
  std::string current_;   // the rows of the run in progress
  std::string run_;  // the id of the run in progress
  // Whether the header has the date column: fixed by the first run.
  bool header_fixed_ = false;
  bool dated_ = false;
  std::vector<std::string> dates_;  // of the run in progress, from time 1
  bool temporal_differences_ = false;  // the run in progress differences in time
};

}  // namespace varnock
