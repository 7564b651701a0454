// The banner written at the head of the first run, and the credit block that
// the banner and the parameter listing share.
#pragma once

namespace varnock {

struct Program;

// The three credit lines: the authors, the institution, the year.
inline constexpr const char* CREDIT_LINE_1 = "by the varnock developers";
inline constexpr const char* CREDIT_LINE_2 = "The varnock project";
inline constexpr const char* CREDIT_LINE_3 = "2026";

// The banner to FILOUT, then to OUT, then the paging pause.
// Reads ROWS, COLUMNS, MAX_TIME.
void HEADER(Program& p);

}  // namespace varnock
