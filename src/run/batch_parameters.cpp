#include "run/batch_parameters.h"

namespace varnock {
namespace {

constexpr const char* NAMES[PARAM_COUNT] = {
    "rows",         "columns",      "times",   "title",     "pattern",  "spatial-lag",
    "temporal-lag", "asymptote",    "weights", "transform", "barriers", "temporal-diff",
    "spatial-diff", "permutations", "seed",    "null",      "centre",
    "weight-deviations", "value", "missing", "band", "variable", "data",
};

}  // namespace

const char* param_name(Param param) {
  return NAMES[static_cast<int>(param)];
}

std::optional<Param> param_named(std::string_view name) {
  for (int i = 0; i < PARAM_COUNT; ++i)
    if (name == NAMES[i]) return static_cast<Param>(i);
  return std::nullopt;
}

std::vector<std::string> data_files(const std::string& text) {
  std::vector<std::string> files;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\0', start);
    files.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return files;
    start = end + 1;
  }
}

std::string data_text(const std::vector<std::string>& files) {
  std::string text;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) text += '\0';
    text += files[i];
  }
  return text;
}

GivenParameters overlay(const GivenParameters& under, const GivenParameters& over) {
  GivenParameters merged = under;
  for (int i = 0; i < PARAM_COUNT; ++i)
    if (over.values[i].given()) merged.values[i] = over.values[i];
  return merged;
}

}  // namespace varnock
