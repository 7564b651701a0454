// Suggestions for a mistyped word or option: the candidate nearest to what was
// typed by edit distance, letter case ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnock {

// The number of single-character insertions, deletions, substitutions and
// swaps of two neighbouring characters that turn `a` into `b`, letter case
// ignored.
int edit_distance(std::string_view a, std::string_view b);

// The candidate nearest to `typed` when it is near enough to be what was
// meant (at most 2 edits, and at most one for every 3 of its characters), or
// "".
// Of equally near candidates the first.
std::string nearest(std::string_view typed, const std::vector<std::string>& candidates);

// "; did you mean WORD?" for the nearest candidate, or "".
std::string did_you_mean(std::string_view typed, const std::vector<std::string>& candidates);

// Whether `a` and `b` are the same but for letter case (ASCII).
bool same_ignoring_case(std::string_view a, std::string_view b);

}  // namespace varnock
