// `varnock plot FILE.csv --out DIR`: the figures of every run in a results CSV
// written with --csv, drawn again without running the analysis.
#pragma once

#include <cstdio>
#include <string>

#include "report/figure_model.h"

namespace varnock {

// Draws the figures of every purely spatial or space-time run in `csv` into
// `directory` and writes one line per run to `out`, and a note that the lattice
// maps are left out (the CSV holds no data). Returns 0; 2 when the CSV cannot
// be read (one line naming the problem on `errors`), 1 when a figure cannot be
// written.
int plot_from_csv(const std::string& csv, const std::string& directory, std::FILE* out,
                  std::FILE* errors, const FigureSettings& settings = {});

}  // namespace varnock
