// The words a batch run uses for the codes of the dialogue: proximity
// patterns, weighting schemes, transformations.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnock {

struct CodeWord {
  std::int16_t code;
  const char* word;
};

// CHPROX 1..7.
inline constexpr CodeWord PATTERN_WORDS[] = {
    {1, "rook"},        {2, "bishop"},    {3, "queen"}, {4, "square"},
    {5, "across-rows"}, {6, "down-rows"}, {7, "besag"},
};
// WT_CHOICE 1..3; scheme 4 is a list of typed weights.
inline constexpr CodeWord WEIGHT_WORDS[] = {
    {1, "binary"},
    {2, "inverse"},
    {3, "inverse-square"},
};
// TRANSFORM_CODE 0..6.
// The centre of the space-time lag variables: the grand mean, or each time's
// own mean (TIME_CENTRING).
inline constexpr CodeWord CENTRE_WORDS[] = {{0, "grand"}, {1, "time"}};

inline constexpr CodeWord TRANSFORM_WORDS[] = {
    {0, "none"}, {1, "logistic"}, {2, "monomolecular"}, {3, "arcsine"},
    {4, "log"},  {5, "square"},   {6, "sqrt"},
};

// The code of `word`, letter case ignored ("Rook" is rook).
std::optional<std::int16_t> code_of(std::span<const CodeWord> words, std::string_view word);
// The words, in order.
std::vector<std::string> words_of(std::span<const CodeWord> words);
// The word of a code; "" for a code without one.
const char* word_of(std::span<const CodeWord> words, int code);
// "a, b, c or d".
std::string word_list(std::span<const CodeWord> words);

}  // namespace varnock
