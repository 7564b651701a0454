// The centring of a lag variable when the weights apply to deviations.
#pragma once

#include "spacetime/analysis_inputs.h"

namespace varnock {

// What a cell's lag-l neighbour sum loses to the centre, as a multiple of the
// centre: 1 (its weighted mean less the centre), or with WEIGHTED_DEVIATIONS
// its neighbours' summed factors over their count, so that the lag variable
// is sum(factor (x_q - centre)) / COUNT. Reads WEIGHTED_DEVIATIONS and the
// neighbour table of `in`, whose lag must be listed (its sums formed).
long double centre_share(const AnalysisInputs& in, int lag, int cell);

}  // namespace varnock
