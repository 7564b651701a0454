#pragma once

namespace varnock {

struct Program;
class TextChannel;

// The run summary block on one channel: problem, lag orders, pattern, weighting
// scheme and, with barrier effects, the barrier strengths. Lines 7 and 8 are
// assembled in MESSAGE. Reads PROBLEM, MAX_SPACE_LAG, MAX_TEMP_LAG, MASK,
// WT_CHOICE, BARRIER, COLUMNS, BAR_STRENGTH.
void write_run_summary(Program& p, TextChannel& channel);

}  // namespace varnock
