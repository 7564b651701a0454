#include "run/batch_parameters.h"

namespace varnock {
namespace {

constexpr const char* NAMES[PARAM_COUNT] = {
    "rows",         "columns",      "times",   "title",     "pattern",  "spatial-lag",
    "temporal-lag", "asymptote",    "weights", "transform", "barriers", "temporal-diff",
    "spatial-diff", "permutations", "seed",    "null",      "centre",
    "weight-deviations", "data",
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

GivenParameters overlay(const GivenParameters& under, const GivenParameters& over) {
  GivenParameters merged = under;
  for (int i = 0; i < PARAM_COUNT; ++i)
    if (over.values[i].given()) merged.values[i] = over.values[i];
  return merged;
}

}  // namespace varnock
