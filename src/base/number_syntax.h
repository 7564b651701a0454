// The syntax of numbers typed at the keyboard or found in the data matrix file:
// [+|-] (digits [. [digits]] | . digits) [(E|e) [+|-] digits]
#pragma once

#include <string_view>

namespace varnock {

// True when the whole token is a real number; its value in `value`. A value too
// large for long double gives an infinity, which the REAL store reports as an
// overflow.
bool parse_real(std::string_view token, long double& value);
// Whether the token is a real in that grammar.
bool is_real_syntax(std::string_view token);
// The same grammar, read straight into binary64 (std::from_chars, correctly
// rounded): the fast reading of large data files.
bool parse_real64(std::string_view token, double& value);

// True when the whole token is a whole number [+|-]digits; `value` saturates
// far outside any 16-bit range, so a caller's range test still refuses it.
bool parse_whole(std::string_view token, long& value);

}  // namespace varnock
