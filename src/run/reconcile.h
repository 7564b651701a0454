// The reconciliation of the lag orders with the lattice and the number of times,
// and the mapping of the proximity pattern code, at the start of every run.
#pragma once

namespace varnock {

struct ProgramBase;

// Steps 5 to 8 of every run: CELLS, TIME, BARRIER, TEMP_DIFF, SPACE_DIFF from
// the parameters, the temporal lag order reconciled, MASK from CHPROX, SIZE.
// The spatial lag order is reconciled after it (reconcile_spatial_lag).
void derive_run_values(ProgramBase& p);

// Resets MAX_TEMP_LAG when it is not below the number of times the analyses
// will see (MAX_TIME, or MAX_TIME - 1 with temporal differencing), then holds it
// at 5. Notes go to OUT. Reads MAX_TIME, T_FLAG; writes MAX_TEMP_LAG, MESSAGE.
void reconcile_temporal_lag(ProgramBase& p);

// MASK from CHPROX; any code but 1..7 is fatal. Writes MASK, MESSAGE.
void map_proximity_pattern(ProgramBase& p);

// Bounds MAX_SPACE_LAG by the lattice (SIZE div 2, or the Besag table), by the
// edition's limit, and by the largest order at which every lag has a neighbour
// for some cell. A Besag lattice smaller than 3 is fatal.
// Reads SIZE, MASK, ROWS, COLUMNS; writes MAX_SPACE_LAG, MESSAGE.
void reconcile_spatial_lag(ProgramBase& p);

}  // namespace varnock
