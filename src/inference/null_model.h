// The nulls of the permutation tests: what a permutation shuffles, and so what
// it keeps of the data.
//
//   cells     each time's cells shuffled on their own: keeps each time's
//             values, nothing of where they stand nor of which cell's series
//             they belong to ("no spatial or temporal dependence, given each
//             time's values");
//   series    one permutation of the cells applied to every time: each
//             cell's whole series moves ("no spatial dependence and no
//             space-time interaction, given each plot's own series"); the
//             terms at spatial lag 0 do not change under it and are not tested;
//   toroidal  each time's lattice shifted by its own random offset of rows and
//             columns, wrapping round: keeps each time's spatial pattern ("no
//             dependence between times beyond each time's own spatial
//             pattern").
#pragma once

#include <optional>
#include <string_view>

namespace varnock {

enum class NullModel { CELLS, SERIES, TOROIDAL };

// "cells", "series", "toroidal".
const char* null_name(NullModel null);
// Letter case does not matter.
std::optional<NullModel> null_of_name(std::string_view name);

// The null of a run that names none: series for the space-time analysis, cells
// for the purely spatial one (where the two coincide time by time).
inline NullModel default_null(bool space_time) {
  return space_time ? NullModel::SERIES : NullModel::CELLS;
}

}  // namespace varnock
