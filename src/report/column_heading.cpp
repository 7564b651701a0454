#include "report/column_heading.h"

#include <cstdint>
#include <string>

#include "base/notation.h"
#include "base/program_base.h"
#include "base/runtime_error.h"
#include "base/text.h"

namespace varnock {

void COLUMN_HEADING(ProgramBase& p) {
  ProcedureScope scope("COLUMN_HEADING");

  // The caption puts "Spatial lag order" at character 33 in both forms; the
  // space-time tables also name the temporal lag order of their row labels.
  std::string block[5];
  int lines = 0;
  block[lines++] = "";
  if (p.MAX_TEMP_LAG > 0) {
    block[lines++] = "Temporal";
    block[lines++] = "lag order                       Spatial lag order";
  } else {
    block[lines++] = "                                Spatial lag order";
  }

  // Each spatial lag order owns 8 characters after the 8-character label field,
  // its number in the 4th and 5th of them.
  std::string numbers = "        ";
  Text<80> DASH("--------");
  for (std::int16_t ORDER = 0; ORDER <= p.MAX_SPACE_LAG; ++ORDER) {
    numbers += "   ";
    numbers += integer(ORDER, 2);
    numbers += "   ";
    DASH = DASH.str() + "--------";  // a rule longer than 80 characters is cut
  }

  block[lines++] = numbers;
  block[lines++] = DASH.str();

  for (int i = 0; i < lines; ++i)
    p.FILOUT.write_line(block[i]);
  for (int i = 0; i < lines; ++i)
    p.OUT.write_line(block[i]);
}

}  // namespace varnock
