#include "data/table_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

#include "base/memory_size.h"
#include "base/number_syntax.h"
#include "data/delimited_text.h"

namespace varnock {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text.substr(0, 60)) + "\"";
}

// The header's columns that matter, by field number from 0.
struct Columns {
  int row = -1, col = -1, time = -1, value = -1;
  std::vector<int> times;  // wide form: the time columns in order
};

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number_of(std::string_view s) {
  int v = 0;
  for (char c : s)
    v = v * 10 + (c - '0');
  return v;
}

// An ISO date, optionally with a time of day, as a key that sorts in time
// order: "YYYY-MM-DDThh:mm:ss".
std::optional<std::string> date_key(std::string_view s) {
  if (s.size() < 10 || !is_digits(s.substr(0, 4)) || s[4] != '-' || !is_digits(s.substr(5, 2)) ||
      s[7] != '-' || !is_digits(s.substr(8, 2))) {
    return std::nullopt;
  }
  const int year = number_of(s.substr(0, 4)), month = number_of(s.substr(5, 2)),
            day = number_of(s.substr(8, 2));
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > DAYS[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  std::string key(s.substr(0, 10));
  std::string_view rest = s.substr(10);
  std::string clock = "00:00:00";
  if (!rest.empty()) {
    if (rest[0] != 'T' && rest[0] != ' ') return std::nullopt;
    rest.remove_prefix(1);
    const bool hm = rest.size() == 5 && is_digits(rest.substr(0, 2)) && rest[2] == ':' &&
                    is_digits(rest.substr(3, 2));
    const bool hms = rest.size() == 8 && is_digits(rest.substr(0, 2)) && rest[2] == ':' &&
                     is_digits(rest.substr(3, 2)) && rest[5] == ':' && is_digits(rest.substr(6, 2));
    if (!hm && !hms) return std::nullopt;
    if (number_of(rest.substr(0, 2)) > 23 || number_of(rest.substr(3, 2)) > 59) return std::nullopt;
    if (hms && number_of(rest.substr(6, 2)) > 60) return std::nullopt;
    clock = hms ? std::string(rest) : std::string(rest) + ":00";
  }
  return key + "T" + clock;
}

// One value of the table before it is placed in the lattice.
struct Entry {
  int row = 0, col = 0, time = 0;  // time: the index, or the date's number until sorted
  std::uint32_t line = 0, field = 0;
  double value = 0;
  bool missing = false;
};

class TableReader {
 public:
  TableReader(std::string_view text, const std::string& name, const TableOptions& options)
      : text_(text), name_(name), options_(options) {}

  TableData read();

 private:
  [[noreturn]] void refuse_at(int line, int field, const std::string& problem) const {
    throw InputRefusal{"\"" + name_ + "\", line " + std::to_string(line) + ", column " +
                       std::to_string(field + 1) + " (" + std::string(headers_[field]) +
                       "): " + problem};
  }
  [[noreturn]] void refuse_header(const std::string& problem) const {
    throw InputRefusal{"\"" + name_ + "\", line " + std::to_string(header_line_) +
                       " (the header): " + problem};
  }
  Columns find_columns();
  int index_of(const DelimitedRecord& r, int field, const char* what);
  void add_value(const DelimitedRecord& r, int field, Entry e);
  int size_of(int largest, int given, const char* what, const char* option) const;

  std::string_view text_;
  const std::string& name_;
  const TableOptions& options_;
  std::vector<std::string> headers_;
  int header_line_ = 1;
  std::vector<Entry> entries_;
  // Dates: key -> (number in order of first sight, label as first written).
  std::map<std::string, std::pair<int, std::string>> dates_;
  bool numbered_times_ = false;
  int largest_row_ = 0, largest_col_ = 0, largest_time_ = 0;
  Entry largest_at_[3];  // where each largest index stands
};

Columns TableReader::find_columns() {
  Columns c;
  struct Named {
    int* column;
    std::vector<const char*> names;
  };
  Named named[] = {{&c.row, {"row"}}, {&c.col, {"col", "column"}}, {&c.time, {"time", "t", "date"}}};
  for (int i = 0; i < static_cast<int>(headers_.size()); ++i) {
    const std::string h = lower(trimmed_field(headers_[i]));
    for (Named& n : named) {
      if (std::find(n.names.begin(), n.names.end(), h) == n.names.end()) continue;
      if (*n.column >= 0) {
        refuse_header("the columns " + quoted(headers_[*n.column]) + " and " + quoted(headers_[i]) +
                      " both name the " + n.names.front() + "; keep one");
      }
      *n.column = i;
    }
  }
  if (c.row < 0 || c.col < 0) {
    refuse_header("no column named row and col (or column); a table names its columns row, col, "
                  "time and value");
  }
  std::vector<int> others;
  for (int i = 0; i < static_cast<int>(headers_.size()); ++i)
    if (i != c.row && i != c.col && i != c.time) others.push_back(i);
  if (!options_.value_column.empty()) {
    const std::string wanted = lower(options_.value_column);
    for (int i : others)
      if (lower(trimmed_field(headers_[i])) == wanted) c.value = i;
    if (c.value < 0) {
      std::string names;
      for (int i : others)
        names += (names.empty() ? "" : ", ") + quoted(headers_[i]);
      refuse_header("no column " + quoted(options_.value_column) + " for --value" +
                    (names.empty() ? std::string() : "; the columns left are " + names));
    }
    return c;
  }
  for (int i : others)
    if (lower(trimmed_field(headers_[i])) == "value") c.value = i;
  if (c.value >= 0) return c;
  if (c.time < 0) {
    // The wide form: every column left is a time.
    if (others.empty()) refuse_header("no column of values beside row and col");
    c.times = others;
    return c;
  }
  if (others.size() == 1) {
    c.value = others.front();
    return c;
  }
  if (others.empty()) refuse_header("no column of values beside row, col and time");
  std::string names;
  for (int i : others)
    names += (names.empty() ? "" : ", ") + quoted(headers_[i]);
  refuse_header("more than one column could hold the values (" + names +
                "); name it with --value NAME");
}

int TableReader::index_of(const DelimitedRecord& r, int field, const char* what) {
  const std::string_view text = trimmed_field(r.fields[field]);
  long value = 0;
  if (!parse_whole(text, value) || value < 1) {
    refuse_at(r.line, field,
              quoted(text) + " is not a " + what + " number; use a whole number from 1");
  }
  if (value > 2147483647L) refuse_at(r.line, field, quoted(text) + " is too large a " + what + " number");
  return static_cast<int>(value);
}

void TableReader::add_value(const DelimitedRecord& r, int field, Entry e) {
  e.line = static_cast<std::uint32_t>(r.line);
  e.field = static_cast<std::uint32_t>(field + 1);
  const std::string_view text = trimmed_field(r.fields[field]);
  if (text.empty() || text == "NA" || (!options_.missing.empty() && text == options_.missing)) {
    e.missing = true;
  } else {
    long double v = 0;
    if (!parse_real(text, v) || !std::isfinite(v)) {
      refuse_at(r.line, field,
                quoted(text) + " is not a number; a missing value is empty, NA" +
                    (options_.missing.empty() ? std::string(" or the --missing token")
                                              : " or " + quoted(options_.missing)));
    }
    if (std::fabs(v) > (options_.value_limit > 0 ? options_.value_limit : HUGE_VAL)) {
      refuse_at(r.line, field, quoted(text) + " is out of range; the magnitude is at most " +
                                   std::to_string(options_.value_limit));
    }
    e.value = static_cast<double>(v);
  }
  if (e.row > largest_row_) largest_row_ = e.row, largest_at_[0] = e;
  if (e.col > largest_col_) largest_col_ = e.col, largest_at_[1] = e;
  entries_.push_back(e);
}

int TableReader::size_of(int largest, int given, const char* what, const char* option) const {
  if (given == 0) return largest;
  if (largest > given) {
    const Entry& at = largest_at_[std::string_view(what) == "row" ? 0 : std::string_view(what) == "column" ? 1 : 2];
    throw InputRefusal{"\"" + name_ + "\", line " + std::to_string(at.line) + ": " + what + " " +
                       std::to_string(largest) + " is beyond " + option + " " +
                       std::to_string(given) + "; give a size of at least " +
                       std::to_string(largest) + " or leave it out"};
  }
  return given;
}

TableData TableReader::read() {
  const char delimiter = header_delimiter(text_);
  DelimitedReader reader(text_, delimiter, name_);
  DelimitedRecord record;
  if (!reader.next(record)) throw InputRefusal{"\"" + name_ + "\": the table is empty"};
  header_line_ = record.line;
  headers_ = record.fields;
  const Columns c = find_columns();
  const bool wide = !c.times.empty();

  while (reader.next(record)) {
    if (record.fields.size() != headers_.size()) {
      throw InputRefusal{"\"" + name_ + "\", line " + std::to_string(record.line) + ": " +
                         std::to_string(record.fields.size()) + " fields; the header has " +
                         std::to_string(headers_.size())};
    }
    Entry e;
    e.row = index_of(record, c.row, "row");
    e.col = index_of(record, c.col, "column");
    if (wide) {
      for (std::size_t k = 0; k < c.times.size(); ++k) {
        e.time = static_cast<int>(k) + 1;
        add_value(record, c.times[k], e);
      }
      continue;
    }
    if (c.time >= 0) {
      const std::string_view t = trimmed_field(record.fields[c.time]);
      const bool number = is_digits(t) || (!t.empty() && t[0] == '+' && is_digits(t.substr(1)));
      if (number || (!t.empty() && t[0] == '-')) {
        if (!dates_.empty()) {
          refuse_at(record.line, c.time, quoted(t) + " is a number where the times above are dates; "
                                                     "give every time the same way");
        }
        numbered_times_ = true;
        e.time = index_of(record, c.time, "time");
      } else {
        const auto key = date_key(t);
        if (!key) {
          refuse_at(record.line, c.time,
                    quoted(t) + " is neither a time number from 1 nor a date (YYYY-MM-DD)");
        }
        if (numbered_times_) {
          refuse_at(record.line, c.time, quoted(t) + " is a date where the times above are numbers; "
                                                     "give every time the same way");
        }
        auto [it, added] = dates_.try_emplace(*key, static_cast<int>(dates_.size()), std::string(t));
        e.time = it->second.first;
      }
    } else {
      e.time = 1;
    }
    add_value(record, c.value, e);
  }
  if (entries_.empty()) throw InputRefusal{"\"" + name_ + "\": the table has a header and no data"};

  // Dates in their sorted order are the times.
  TableData table;
  table.wide = wide;
  table.headers = headers_;
  if (!dates_.empty()) {
    std::vector<int> index_of_number(dates_.size());
    int index = 1;
    for (const auto& [key, number_label] : dates_) {
      index_of_number[number_label.first] = index++;
      table.time_labels.push_back(number_label.second);
    }
    for (Entry& e : entries_)
      e.time = index_of_number[e.time];
  } else if (wide) {
    for (int k : c.times)
      table.time_labels.emplace_back(trimmed_field(headers_[k]));
  }
  for (const Entry& e : entries_)
    if (e.time > largest_time_) largest_time_ = e.time, largest_at_[2] = e;

  const int rows = size_of(largest_row_, options_.rows, "row", "--rows");
  const int columns = size_of(largest_col_, options_.columns, "column", "--columns");
  const int times = size_of(largest_time_, options_.times, "time", "--times");
  const double cells = static_cast<double>(rows) * columns * times;
  // The values, where each stood and whether it was given: 17 bytes a cell.
  if (cells > 1e15 || !fits_in_memory(static_cast<std::size_t>(cells) * 17)) {
    throw InputRefusal{"\"" + name_ + "\": a lattice of " + std::to_string(rows) + " rows x " +
                       std::to_string(columns) + " columns x " + std::to_string(times) +
                       " times needs about " + std::to_string(cells * 17 / 1e9) +
                       " GB, more than this machine's memory"};
  }
  try {
    table.series = LatticeSeries(rows, columns, times);
  } catch (const std::exception&) {
    throw InputRefusal{"\"" + name_ + "\": the lattice of " + std::to_string(rows) + " x " +
                       std::to_string(columns) + " x " + std::to_string(times) +
                       " cells cannot be held in memory"};
  }
  LatticeSeries& s = table.series;
  table.lines.assign(s.size(), 0);
  table.fields.assign(s.size(), 0);
  for (const Entry& e : entries_) {
    const std::size_t i = s.index(e.time, e.row, e.col);
    if (table.lines[i] != 0) {
      const std::string time = table.time_labels.empty() || wide
                                   ? std::to_string(e.time)
                                   : table.time_labels[e.time - 1];
      throw InputRefusal{"\"" + name_ + "\", line " + std::to_string(e.line) + ": row " +
                         std::to_string(e.row) + ", column " + std::to_string(e.col) + ", time " +
                         time + " is given twice (first on line " +
                         std::to_string(table.lines[i]) + ")"};
    }
    table.lines[i] = e.line;
    table.fields[i] = e.field;
    if (e.missing) {
      s.set_missing_at(i);
    } else {
      s.set_value_at(i, e.value);
    }
  }
  for (std::size_t i = 0; i < s.size(); ++i)
    if (table.lines[i] == 0) s.set_missing_at(i);
  return table;
}

}  // namespace

bool looks_like_table(std::string_view text) {
  const char delimiter = header_delimiter(text);
  DelimitedReader reader(text, delimiter, "");
  DelimitedRecord header;
  try {
    if (!reader.next(header)) return false;
  } catch (const InputRefusal&) {
    return false;
  }
  bool row = false, col = false;
  for (const std::string& f : header.fields) {
    const std::string h = lower(trimmed_field(f));
    row = row || h == "row";
    col = col || h == "col" || h == "column";
  }
  return row && col;
}

TableData read_table(std::string_view text, const std::string& name, const TableOptions& options) {
  return TableReader(text, name, options).read();
}

std::string table_place(const TableData& table, std::size_t i) {
  const std::uint32_t field = table.fields[i];
  std::string place = "line " + std::to_string(table.lines[i]) + ", column " + std::to_string(field);
  if (field >= 1 && field <= table.headers.size()) {
    place += " (" + std::string(trimmed_field(table.headers[field - 1])) + ")";
  }
  return place;
}

bool is_date(std::string_view label) {
  return date_key(label).has_value();
}

}  // namespace varnock
