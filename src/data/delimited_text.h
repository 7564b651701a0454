// Delimited text (CSV as RFC 4180 has it, or the same with semicolons or
// tabs): records of fields, a field quoted with '"' when it holds the
// delimiter, a quote or a line end, a quote inside a quoted field doubled.
// A line ends at LF, CR LF or CR; a UTF-8 byte-order mark before the first
// record is skipped; an empty line between records is no record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/input_refusal.h"

namespace varnock {

// The delimiter of the header line: the one of comma, semicolon and tab that
// occurs most often in it outside quotes; a comma when none does.
char header_delimiter(std::string_view text);

struct DelimitedRecord {
  int line = 0;                     // the file line the record starts on, from 1
  std::vector<std::string> fields;  // unquoted; blanks around an unquoted field kept
};

class DelimitedReader {
 public:
  // `name` names the file in a refusal.
  DelimitedReader(std::string_view text, char delimiter, std::string name);
  // The next record; false after the last. Throws InputRefusal for a quoted
  // field that is never closed or is followed by other text than a delimiter.
  bool next(DelimitedRecord& record);

 private:
  std::string_view text_;
  char delimiter_;
  std::string name_;
  std::size_t at_ = 0;
  int line_ = 1;
};

// The field without the blanks and tabs around it.
std::string_view trimmed_field(std::string_view field);

}  // namespace varnock
