// The text report: the consumer of the table writer that lays the tables out
// on the two report channels, the results file FILOUT and the screen channel
// OUT, with their titles, heading blocks, row labels and names, number widths,
// the order of the pieces on the two channels, and the pauses between pages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/table_writer.h"

namespace varnock {

struct ProgramBase;

class TextReport : public TableConsumer {
 public:
  explicit TextReport(ProgramBase& p) : p_(p) {}

  // The tables of the permutation tests are laid out only when this is on (the
  // batch front end); otherwise they do not reach the report at all, and the
  // interactive report stays as it is.
  void show_permutation_tables(bool on) { permutation_tables_ = on; }
  // The null of the run's permutation tests, named in their heading line.
  void set_permutation_null(std::string name) { null_name_ = std::move(name); }
  // Notes on numbers that rounding may have made wrong in their printed
  // digits (ill-conditioned partials, data whose deviations underflow or whose
  // offset swallows their spread) are written only when this is on (the
  // batch front end), after the analysis; the interactive report stays as it is.
  void show_precision_notes(bool on) { precision_notes_on_ = on; }
  // The aspatial tables have a column of each time's present cells when this
  // is on (the binary64 analysis); otherwise the count goes to the other
  // consumers only, and the classic report stays as it is.
  void show_present_cells(bool on) { present_cells_ = on; }
  // A note of that kind, without "NOTE: ".
  void add_precision_note(std::string note);
  void ill_conditioned(const Place& place, long double condition) override;

  void begin_table(Table table, int time) override;
  void begin_row(const Place& row) override;
  void value(const Place& place, long double value) override;
  void end_row(const Place& row) override;
  void end_table(Table table, int time) override;
  void no_variation(Table table, int time) override;
  void end_analysis(Analysis analysis) override;

 private:
  void permutation_title(Table table, int time);
  void check_precision(const Place& place, long double value);
  void permutation_heading();
  // Tables with more spatial lags than the edition's limit (runs of the
  // binary64 analysis) are held until they end and then laid out in blocks of
  // columns, each with its own heading, so that no line passes 80 characters.
  struct HeldRow {
    std::string label;
    std::vector<std::string> fields;
    std::string name;
  };
  bool held(Table table) const;
  void write_held_rows();

  ProgramBase& p_;
  bool permutation_tables_ = false;
  bool precision_notes_on_ = false;
  bool present_cells_ = false;
  std::vector<std::string> precision_notes_;
  long double permutations_ = 0, seed_ = 0;
  std::string null_name_;
  bool global_row_ = false;  // the row of a permutation table's global test
  bool has_global_ = false;
  long double global_ = 0;
  bool heading_pending_ = false;  // a permutation table's heading, before its first row
  bool row_shown_ = false;        // a row of the permutation tables that is laid out
  int next_column_ = 0;           // its next spatial lag order
  // The global test's line of a held permutation table, written after its
  // blocks.
  std::string held_global_;
  std::string line_;  // an aspatial row: assembled, then written whole
  long double grand_mean_ = 0, grand_variance_ = 0;
  long double trace_actual_ = 0, trace_expected_ = 0;
  std::vector<HeldRow> held_rows_;
};

}  // namespace varnock
