// The preparation of a binary64 run's series: the transformation of every
// present value and the temporal and spatial differencing, each a new binary64
// series (the input is left as it is). Missing stays missing; a difference is
// missing where an operand is, and a spatial difference where the cell has no
// present lag-1 neighbour.
#pragma once

#include "data/lattice_series.h"
#include "data/transformations.h"
#include "engine/lattice_design.h"

namespace varnock {

// The transformation's formula in extended precision, rounded once to binary64
// (the console edition's arithmetic). A value outside the formula's domain
// raises the floating-point fault of the operation that fails.
double transformed64(TRANSFORM_TYPE transform, double asymptote, double x);

LatticeSeries transformed_series(const LatticeSeries& in, TRANSFORM_TYPE transform,
                                 double asymptote);

// With x_t a cell's value and m_t the weighted mean of its present lag-1
// neighbours (design's pattern, weight[1], barriers):
//   temporal only:  x(t+1) - x(t), times 1 .. T - 1
//   spatial only:   x(t) - m(t)
//   both:           ((x(t+1) - x(t)) - m(t+1)) + m(t)
// Needs T >= 2 with temporal differencing and design.max_lag >= 1 with spatial.
LatticeSeries differenced_series(const LatticeSeries& in, const LatticeDesign& design,
                                 bool temporal, bool spatial);

// The design of the lag-1 neighbours that spatial differencing takes.
LatticeDesign lag1_design(const LatticeDesign& design);

}  // namespace varnock
