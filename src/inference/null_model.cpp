/*
 * Translates the nulls to names and back, with the spellings held in one switch.
 */
#include "inference/null_model.h"

#include "base/suggestion.h"

namespace varnock {

const char* null_name(NullModel null) {
  switch (null) {
    case NullModel::CELLS:
      return "cells";
    case NullModel::SERIES:
      return "series";
    case NullModel::TOROIDAL:
      return "toroidal";
  }
  return "cells";
}

std::optional<NullModel> null_of_name(std::string_view name) {
  // A null missing from this list could not be found by name, even with its case above.
  for (NullModel null : {NullModel::CELLS, NullModel::SERIES, NullModel::TOROIDAL}) {
    if (same_ignoring_case(name, null_name(null))) return null;
  }
  return std::nullopt;
}

}  // namespace varnock
