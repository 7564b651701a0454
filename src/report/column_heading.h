#pragma once

namespace varnock {

struct ProgramBase;

// The heading block of a coefficient table (caption, column numbers, rule), to
// FILOUT and then to OUT. Reads MAX_SPACE_LAG, MAX_TEMP_LAG.
void COLUMN_HEADING(ProgramBase& p);

}  // namespace varnock
