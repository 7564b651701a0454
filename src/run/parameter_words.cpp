#include "run/parameter_words.h"

#include "base/suggestion.h"

namespace varnock {

std::optional<std::int16_t> code_of(std::span<const CodeWord> words, std::string_view word) {
  for (const CodeWord& w : words)
    if (same_ignoring_case(word, w.word)) return w.code;
  return std::nullopt;
}

const char* word_of(std::span<const CodeWord> words, int code) {
  for (const CodeWord& w : words)
    if (w.code == code) return w.word;
  return "";
}

std::vector<std::string> words_of(std::span<const CodeWord> words) {
  std::vector<std::string> list;
  for (const CodeWord& w : words)
    list.push_back(w.word);
  return list;
}

std::string word_list(std::span<const CodeWord> words) {
  std::string list;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) list += i + 1 == words.size() ? " or " : ", ";
    list += words[i].word;
  }
  return list;
}

}  // namespace varnock
