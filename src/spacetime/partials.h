#pragma once

#include <cstdint>

#include "spacetime/matrix.h"

namespace varnock {

struct ParameterSet;
class TableWriter;

// The partial autocorrelations of RP by cofactors, and their z-statistics, in
// the space-time layout (MAX_TEMP_LAG > 0) or as two rows under SPATIAL's table.
// Where RP is so ill-conditioned that rounding may change the printed digits
// of the partials (condition.h), says so to the table writer first
// (ill_conditioned). Reads MAX_TEMP_LAG, MAX_SPACE_LAG, TIME, CELLS of `run`
// and RP, RP_TIME of `c`; writes the tables to TABLES.
void PARTIALS(const ParameterSet& run, const CorrelationState& c, TableWriter& TABLES);

// Fills TEMP_MAT[1..DIM-1][1..DIM-1] with the minor of RP that omits ROW and
// COLUMN.
void COPY(const MATRIX& RP, MATRIX& TEMP_MAT, std::int16_t ROW, std::int16_t COLUMN,
          std::int16_t DIM);

}  // namespace varnock
