#include "report/text_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/messages.h"
#include "base/notation.h"
#include "base/profile.h"
#include "data/transformations.h"
#include "report/column_heading.h"
#include "base/program_base.h"

namespace varnock {
namespace {

bool is_aspatial(Table table) {
  return table == Table::ASPATIAL || table == Table::ASPATIAL_DIFFERENCED;
}

std::string transformation_line(const ProgramBase& p) {
  // READ_DATA has resolved the code before any table is written.
  const auto TRANSFORM = static_cast<TRANSFORM_TYPE>(p.TRANSFORM_CODE);
  std::string line = std::string("Transformation used: ") + transform_name(TRANSFORM);
  if (uses_asymptote(TRANSFORM)) {
    line += "        (Asymptote = " + fixed(p.ASYMPTOTE, 4, 0) + ")";
  }
  return line;
}

const char* truth(bool flag) {
  return flag ? "TRUE" : "FALSE";
}

// The heading block of the spatial lag orders first .. last, in the layout of
// COLUMN_HEADING (a rule as long as the number line, never beyond 80).
void column_heading_of_block(ProgramBase& p, int first, int last) {
  std::vector<std::string> block{""};
  if (p.MAX_TEMP_LAG > 0) {
    block.push_back("Temporal");
    block.push_back("lag order                       Spatial lag order");
  } else {
    block.push_back("                                Spatial lag order");
  }
  std::string numbers = "        ";
  for (int order = first; order <= last; ++order)
    numbers += integer(order, 5) + "   ";
  block.push_back(numbers);
  block.push_back(std::string(std::min<std::size_t>(numbers.size(), 80), '-'));
  for (const std::string& line : block)
    p.FILOUT.write_line(line);
  for (const std::string& line : block)
    p.OUT.write_line(line);
}

// With `present_cells`, a column of each time's present cells after SS.
void aspatial_heading_to(const ProgramBase& p, TextChannel& channel, Table table,
                         bool present_cells) {
  if (table == Table::ASPATIAL) {
    channel.write_line("ASPATIAL STATISTICS WITHOUT DIFFERENCING");
    channel.write_line();
    channel.write_line(transformation_line(p));
    channel.write_line();
    if (present_cells) {
      channel.write_line("----------------------- sample ------------------------");
      channel.write_line(" Time    Mean    Variance    Ratio      SS        Cells");
      channel.write_line("-------------------------------------------------------");
    } else {
      channel.write_line("----------------- sample --------------------");
      channel.write_line(" Time    Mean    Variance    Ratio      SS");
      channel.write_line("---------------------------------------------");
    }
  } else {
    channel.write_line("ASPATIAL STATISTICS WITH DIFFERENCING");
    channel.write_line();
    channel.write_line(transformation_line(p));
    channel.write_line(std::string("First temp diff operator used: ") + truth(p.TEMP_DIFF));
    channel.write_line(std::string("First space diff operator used: ") + truth(p.SPACE_DIFF));
    channel.write_line();
    if (present_cells) {
      channel.write_line("----------------------- sample ------------------------");
      channel.write_line(" time   Mean    Variance    Ratio      SS        Cells");
      channel.write_line("-------------------------------------------------------");
    } else {
      channel.write_line("------------------ sample ------------------");
      channel.write_line(" time   Mean    Variance    Ratio      SS");
      channel.write_line("--------------------------------------------");
    }
  }
}

// The closing block after its opening empty lines (the second table writes
// those here too).
void aspatial_closing_to(TextChannel& channel, Table table, long double grand_mean,
                         long double grand_variance) {
  if (table == Table::ASPATIAL) {
    channel.write_line("          Grand Mean = " + fixed(grand_mean, 10, 4));
  } else {
    channel.write_line();
    channel.write_line();
    channel.write_line("          Grand mean = " + fixed(grand_mean, 10, 4));
  }
  channel.write_line("          Grand var  = " + fixed(grand_variance, 10, 4));
  for (int i = 0; i < 4; ++i)
    channel.write_line();
}

// Width and decimals of an aspatial row's value.
std::string aspatial_field(Statistic statistic, long double value) {
  switch (statistic) {
    case Statistic::MEAN:
      return fixed(value, 10, 4);
    case Statistic::SUM_OF_SQUARES:
      return fixed(value, 12, 2);
    case Statistic::PRESENT_CELLS:
      return integer(static_cast<long>(value), 10);
    default:
      return fixed(value, 10, 2);
  }
}

std::string spatial_title(int time) {
  return "    SPATIAL AUTOCORRELATION COEFFICIENTS FOR TIME = " + integer(time, 2);
}

bool is_permutation(Table table) {
  switch (table) {
    case Table::SPACE_TIME_PERMUTATION:
    case Table::SPACE_TIME_PARTIALS_PERMUTATION:
    case Table::SPATIAL_PERMUTATION:
    case Table::SPATIAL_PARTIALS_PERMUTATION:
      return true;
    default:
      return false;
  }
}

std::string spatial_permutation_title(int time) {
  return "    PERMUTATION P-VALUES FOR SPATIAL AUTOCORRELATIONS FOR TIME = " + integer(time, 2);
}

// An empty column where a value has none (the lag 0 of the purely spatial
// tables, a value that could not be formed).
constexpr const char* NO_VALUE = "        ";

}  // namespace

// The title. The line of the number of permutations and the seed, which the
// table's first values give, and the heading block follow before its first
// row. The p-values alone are laid out; the other summaries go to the other
// consumers.
void TextReport::permutation_title(Table table, int time) {
  ProgramBase& p = p_;
  heading_pending_ = true;
  switch (table) {
    case Table::SPACE_TIME_PERMUTATION:
      LINEPRINT(p, 5);
      both_line(p, "             PERMUTATION P-VALUES FOR AUTOCORRELATION COEFFICIENTS");
      break;
    case Table::SPACE_TIME_PARTIALS_PERMUTATION:
      LINEPRINT(p, 5);
      both_line(p, "               PERMUTATION P-VALUES FOR PARTIAL AUTOCORRELATIONS");
      break;
    case Table::SPATIAL_PERMUTATION:
      LINEPRINT(p, 5);
      both_line(p, spatial_permutation_title(time));
      break;
    default:
      // The partials of one time: a row under the time's table, after an
      // empty line.
      heading_pending_ = false;
      both_line(p);
      break;
  }
}

void TextReport::permutation_heading() {
  if (!heading_pending_) return;
  heading_pending_ = false;
  both_line(p_, "Permutations: " + integer(static_cast<long>(permutations_), 0) +
                    "   seed: " + std::to_string(static_cast<unsigned long long>(seed_)) +
                    (null_name_.empty() ? "" : "   null: " + null_name_));
  // A held table writes a heading above each block of its columns.
  if (!held(Table::SPACE_TIME_PERMUTATION)) COLUMN_HEADING(p_);
}

void TextReport::begin_table(Table table, int time) {
  ProgramBase& p = p_;
  if (is_permutation(table)) {
    held_rows_.clear();
    held_global_.clear();
    if (permutation_tables_) permutation_title(table, time);
    return;
  }
  const bool hold = held(table);
  held_rows_.clear();
  auto heading = [&] {
    if (!hold) COLUMN_HEADING(p);
  };
  switch (table) {
    case Table::ASPATIAL:
    case Table::ASPATIAL_DIFFERENCED:
      aspatial_heading_to(p, p.FILOUT, table, present_cells_);
      aspatial_heading_to(p, p.OUT, table, present_cells_);
      break;
    case Table::TRACE_CHECK:
      break;
    case Table::SPACE_TIME_COEFFICIENTS:
      both_line(p, "                  SPATIO-TEMPORAL AUTOCORRELATION COEFFICIENTS");
      heading();
      break;
    case Table::SPACE_TIME_Z:
      both_line(p, "                 Z-STATISTICS FOR AUTOCORRELATION COEFFICIENTS");
      heading();
      break;
    case Table::SPACE_TIME_PARTIALS:
      LINEPRINT(p, 5);
      both_line(p, "                              PARTIAL AUTOCORRELATIONS");
      heading();
      break;
    case Table::SPACE_TIME_PARTIALS_Z:
      LINEPRINT(p, 5);
      both_line(p, "                 Z-STATISTICS FOR PARTIAL AUTOCORRELATIONS");
      heading();
      break;
    case Table::SPATIAL:
      LINEPRINT(p, 5);
      both_line(p, spatial_title(time));
      heading();
      break;
    case Table::SPATIAL_PARTIALS:
      // Two rows under the time's table, after an empty line.
      p.FILOUT.write_line();
      p.OUT.write_line();
      break;
    default:
      break;  // the permutation tables, above
  }
}

void TextReport::begin_row(const Place& row) {
  if (is_permutation(row.table)) {
    global_row_ = permutation_tables_ && (row.statistic == Statistic::P_GLOBAL ||
                                          row.statistic == Statistic::PARTIAL_P_GLOBAL);
    has_global_ = false;
    row_shown_ = permutation_tables_ &&
                 (row.statistic == Statistic::P_SIM || row.statistic == Statistic::PARTIAL_P_SIM);
    next_column_ = 0;
    if (!row_shown_) return;
    permutation_heading();
    const bool spatial =
        row.table == Table::SPATIAL_PERMUTATION || row.table == Table::SPATIAL_PARTIALS_PERMUTATION;
    const std::string label = spatial ? "        " : integer(row.temporal_lag, 4) + "    ";
    if (held(row.table)) {
      held_rows_.push_back({label, {}, ""});
    } else {
      both(p_, label);
    }
    return;
  }
  if (held(row.table)) {
    const bool spatial = row.table == Table::SPATIAL || row.table == Table::SPATIAL_PARTIALS;
    held_rows_.push_back({spatial ? "        " : integer(row.temporal_lag, 4) + "    ", {}, ""});
    return;
  }
  if (is_aspatial(row.table)) {
    line_ = integer(row.time, 3);
  } else if (row.table == Table::SPATIAL || row.table == Table::SPATIAL_PARTIALS) {
    both(p_, "        ");
  } else {
    both(p_, integer(row.temporal_lag, 4) + "    ");
  }
}

// Whether the aspatial statistics of a time show its analysed values to have
// lost digits: the sum of the squares of their deviations below the smallest
// normal number (underflow). An offset that swallows the spread leaves no
// trace in these statistics: the batch checks look at the values for it.
void TextReport::check_precision(const Place& place, long double value) {
  if (!precision_notes_on_ || place.time <= 0) return;
  const Analysis analysis = analysis_of(place.table);
  if (analysis != Analysis::ASPATIAL && analysis != Analysis::ASPATIAL_DIFFERENCED) return;
  const std::string time = "the values of time " + std::to_string(place.time);
  char text[96];
  switch (place.statistic) {
    case Statistic::SUM_OF_SQUARES: {
      const long double smallest_normal = REAL::ROUNDING < 0x1p-45L ? 0x1p-1022L : REAL::MIN_MAGNITUDE;
      if (!(value > 0) || !(value < smallest_normal)) return;
      // The values' own note (from the batch checks) says it already.
      for (const std::string& earlier : precision_notes_)
        if (earlier.rfind(time + " ", 0) == 0) return;
      std::snprintf(text, sizeof text, "%.3LE", value);
      add_precision_note(time + " deviate so little that the squares of their deviations "
                         "underflow (their sum " + text + " is below the smallest normal number): "
                         "their digits are lost; scale the data");
      return;
    }
    default:
      return;
  }
}

void TextReport::value(const Place& place, long double value) {
  check_precision(place, value);
  switch (place.statistic) {
    case Statistic::GRAND_MEAN:
      grand_mean_ = value;
      return;
    case Statistic::GRAND_VARIANCE:
      grand_variance_ = value;
      return;
    case Statistic::TRACE_ACTUAL:
      trace_actual_ = value;
      return;
    case Statistic::TRACE_EXPECTED:
      trace_expected_ = value;
      return;
    case Statistic::PERMUTATIONS:
      permutations_ = value;
      return;
    case Statistic::SEED:
      seed_ = value;
      return;
    default:
      break;
  }
  if (is_permutation(place.table)) {
    if (global_row_) {
      has_global_ = true;
      global_ = value;
    }
    if (!row_shown_) return;
    const bool hold = held(place.table);
    for (; next_column_ < place.spatial_lag; ++next_column_) {
      if (hold) {
        held_rows_.back().fields.push_back(NO_VALUE);
      } else {
        both(p_, NO_VALUE);
      }
    }
    if (hold) {
      held_rows_.back().fields.push_back(fixed(value, 8, 4));
    } else {
      both(p_, fixed(value, 8, 4));
    }
    next_column_ = place.spatial_lag + 1;
    return;
  }
  if (held(place.table)) {
    held_rows_.back().fields.push_back(fixed(value, 8, 4));
  } else if (is_aspatial(place.table)) {
    if (place.statistic != Statistic::PRESENT_CELLS || present_cells_)
      line_ += aspatial_field(place.statistic, value);
  } else {
    both(p_, fixed(value, 8, 4));
  }
}

void TextReport::end_row(const Place& row) {
  ProgramBase& p = p_;
  if (is_permutation(row.table)) {
    if (global_row_) {
      // Under its table's rows: one test of all the lags at once.
      global_row_ = false;
      const std::string line = has_global_ ? "Global test over the lags (largest |z_sim|): p = " +
                                                 fixed(global_, 6, 4)
                                           : "Global test over the lags: no lag could be tested";
      if (held(row.table)) {
        held_global_ = line;
      } else {
        both_line(p, line);
      }
      return;
    }
    if (!row_shown_) return;
    row_shown_ = false;
    if (held(row.table)) {
      // Every column of a spatial row, so that the name stands after the last.
      HeldRow& held_row = held_rows_.back();
      if (row.table == Table::SPATIAL_PERMUTATION ||
          row.table == Table::SPATIAL_PARTIALS_PERMUTATION) {
        held_row.fields.resize(static_cast<std::size_t>(p.MAX_SPACE_LAG) + 1, NO_VALUE);
        held_row.name = row.table == Table::SPATIAL_PERMUTATION ? "         Autocorrelations"
                                                                : "         Partials";
      }
      return;
    }
    if (row.table == Table::SPATIAL_PERMUTATION ||
        row.table == Table::SPATIAL_PARTIALS_PERMUTATION) {
      // The row name stands after the last column, as in the time's table.
      for (; next_column_ <= p.MAX_SPACE_LAG; ++next_column_)
        both(p, NO_VALUE);
      both_line(p, row.table == Table::SPATIAL_PERMUTATION ? "         Autocorrelations"
                                                           : "         Partials");
    } else {
      both_line(p);
    }
    return;
  }
  if (is_aspatial(row.table)) {
    both_line(p, line_);
    return;
  }
  if (held(row.table)) {
    if (row.table == Table::SPATIAL) {
      held_rows_.back().name = row.statistic == Statistic::COEFFICIENT
                                   ? "         Autocorrelations"
                                   : "         z-statistics";
    } else if (row.table == Table::SPATIAL_PARTIALS) {
      held_rows_.back().name =
          row.statistic == Statistic::PARTIAL ? "         Partials" : "         z statistics";
    }
    return;
  }
  if (row.table == Table::SPATIAL) {
    both_line(p, row.statistic == Statistic::COEFFICIENT ? "         Autocorrelations"
                                                          : "         z-statistics");
  } else if (row.table == Table::SPATIAL_PARTIALS) {
    if (row.statistic == Statistic::PARTIAL) {
      both_line(p, "         Partials");
    } else {
      // The row name goes to both channels before either line is ended.
      both(p, "         z statistics");
      both_line(p);
    }
  } else {
    both_line(p);
  }
}

bool TextReport::held(Table table) const {
  if (p_.MAX_SPACE_LAG <= edition::SPACE_LAG_LIMIT) return false;
  switch (table) {
    case Table::SPACE_TIME_COEFFICIENTS:
    case Table::SPACE_TIME_Z:
    case Table::SPACE_TIME_PARTIALS:
    case Table::SPACE_TIME_PARTIALS_Z:
    case Table::SPATIAL:
    case Table::SPATIAL_PARTIALS:
    case Table::SPACE_TIME_PERMUTATION:
    case Table::SPACE_TIME_PARTIALS_PERMUTATION:
    case Table::SPATIAL_PERMUTATION:
    case Table::SPATIAL_PARTIALS_PERMUTATION:
      return true;
    default:
      return false;
  }
}

// As many columns a block as fit 80 characters beside the label and the
// longest row name; the purely spatial partials keep their empty line above.
void TextReport::write_held_rows() {
  ProgramBase& p = p_;
  std::size_t name = 0;
  std::size_t columns = 0;
  for (const HeldRow& row : held_rows_) {
    name = std::max(name, row.name.size());
    columns = std::max(columns, row.fields.size());
  }
  const std::size_t per_block = std::max<std::size_t>(1, (80 - 8 - name) / 8);
  for (std::size_t first = 0; first < columns; first += per_block) {
    const std::size_t last = std::min(columns, first + per_block) - 1;
    column_heading_of_block(p, static_cast<int>(first), static_cast<int>(last));
    for (const HeldRow& row : held_rows_) {
      std::string line = row.label;
      for (std::size_t l = first; l <= last && l < row.fields.size(); ++l)
        line += row.fields[l];
      both_line(p, line + row.name);
    }
  }
  held_rows_.clear();
}

void TextReport::end_table(Table table, int /*time*/) {
  ProgramBase& p = p_;
  if (held(table)) {
    if (is_permutation(table) && !permutation_tables_) return;
    write_held_rows();
    if (!held_global_.empty()) both_line(p, held_global_);
    held_global_.clear();
  }
  switch (table) {
    case Table::ASPATIAL:
      LINEPRINT(p, 2);
      aspatial_closing_to(p.FILOUT, table, grand_mean_, grand_variance_);
      aspatial_closing_to(p.OUT, table, grand_mean_, grand_variance_);
      PAGING_PAUSE(p);
      break;
    case Table::ASPATIAL_DIFFERENCED:
      aspatial_closing_to(p.FILOUT, table, grand_mean_, grand_variance_);
      aspatial_closing_to(p.OUT, table, grand_mean_, grand_variance_);
      PAGING_PAUSE(p);
      break;
    case Table::TRACE_CHECK: {
      // A block of four lines wholly to FILOUT and then wholly to OUT.
      const std::string block[] = {"Numerical check of trace(rp):",
                                   "    Actual trace = " + fixed(trace_actual_, 2, 4),
                                   "  Computed trace = " + fixed(trace_expected_, 2, 4), ""};
      for (const std::string& line : block)
        p.FILOUT.write_line(line);
      for (const std::string& line : block)
        p.OUT.write_line(line);
      PAGING_PAUSE(p);
      break;
    }
    case Table::SPACE_TIME_COEFFICIENTS:
      // The z-statistics follow on the same screen.
      PAGING_PAUSE(p, false);
      LINEPRINT(p, 5);
      break;
    case Table::SPACE_TIME_Z:
    case Table::SPACE_TIME_PARTIALS_Z:
    case Table::SPATIAL_PARTIALS:
      PAGING_PAUSE(p);
      break;
    case Table::SPACE_TIME_PARTIALS:
    case Table::SPATIAL:
      break;
    default:
      // The permutation tables: no pause; they are shown in batch runs only.
      break;
  }
}

void TextReport::no_variation(Table table, int time) {
  if (is_permutation(table) && !permutation_tables_) return;
  LINEPRINT(p_, 5);
  both_line(p_, is_permutation(table) ? spatial_permutation_title(time) : spatial_title(time));
  both_line(p_, "NOTE: no variation at this time --- coefficients not computed");
}

void TextReport::add_precision_note(std::string note) {
  if (!precision_notes_on_) return;
  for (const std::string& earlier : precision_notes_)
    if (earlier == note) return;
  precision_notes_.push_back(std::move(note));
}

void TextReport::ill_conditioned(const Place& place, long double condition) {
  const int digits = REAL::ROUNDING < 0x1p-45L ? 16 : 12;
  const long double lost = std::isfinite(condition) ? std::log10(condition) : digits;
  char text[64];
  std::snprintf(text, sizeof text, "%.1LE", condition);
  const std::string which = analysis_of(place.table) == Analysis::SPACE_TIME
                                ? std::string("the space-time partials")
                                : "the partials of time " + std::to_string(place.time);
  add_precision_note(which + " may be wrong in their printed digits: their correlation matrix" +
                     " has condition number " + (std::isfinite(condition) ? text : "inf") +
                     ", about " + std::to_string(static_cast<int>(std::lround(std::min<long double>(lost, digits)))) +
                     " of the " + std::to_string(digits) + " digits of the arithmetic lost");
}

void TextReport::end_analysis(Analysis analysis) {
  for (const std::string& note : precision_notes_) {
    p_.FILOUT.write_line("NOTE: " + note);
    p_.OUT.write_line("NOTE: " + note);
  }
  precision_notes_.clear();
  // After the last time of the purely spatial analysis.
  if (analysis == Analysis::SPATIAL) PAGING_PAUSE(p_);
}

}  // namespace varnock
