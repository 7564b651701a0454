// The shared report routines: messages, empty lines on both channels, the
// paging pause, and writing one piece to both channels.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace varnock {

struct ProgramBase;

// Writes BOOBOO as a line on OUT; when FATAL, two empty lines on OUT, the
// termination line on the console, and the program ends with status 0.
void ERROR_MESSAGE(ProgramBase& p, const MESS& BOOBOO, bool FATAL);

// The fatal form, ERROR_MESSAGE(p, BOOBOO, FATAL), which never returns.
struct FatalMessage {
  explicit constexpr FatalMessage() = default;
};
inline constexpr FatalMessage FATAL{};
[[noreturn]] void ERROR_MESSAGE(ProgramBase& p, const MESS& BOOBOO, FatalMessage);

// NLINES empty lines, each to FILOUT and then to OUT.
void LINEPRINT(ProgramBase& p, std::int16_t NLINES);

// " Press <Enter> to continue." on the console, a wait for Enter and, unless
// `clear` is false, clearing of the screen.
void PAGING_PAUSE(ProgramBase& p, bool clear = true);

// One piece of a report line, to FILOUT and then, identically, to OUT.
void both(ProgramBase& p, std::string_view text);
// A whole line (text and its end), to FILOUT and then to OUT.
void both_line(ProgramBase& p, std::string_view text = {});

}  // namespace varnock
