// The figure model: what the figures of one run show, in plain values. The
// figure collector fills it from the table writer (and the analysed lattices
// from the scratch file), the CSV reader from a CSV written by a run; the
// drawing reads nothing else. Statistics are kept under their names
// (statistic_name(): "coefficient", "z", "partial", "partial_z", and any other
// a table carries, such as the permutation quantiles "perm_q025", "perm_q975"
// and "partial_perm_q025", "partial_perm_q975"), so a new statistic reaches
// the model without a change here. The statistics of a partial are the ones
// whose names begin with "partial".
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/table_writer.h"

namespace varnock {

// Values over the spatial lag orders 0, 1, ..., L; NaN where a lag has none.
using LagSeries = std::vector<double>;
using SeriesByName = std::map<std::string, LagSeries>;

// One row of the coefficient tables: a sample time of the purely spatial
// analysis (temporal_lag 0), or a temporal lag order of the space-time analysis
// (time 0).
struct LagProfile {
  int time = 0;
  int temporal_lag = 0;
  SeriesByName coefficients;  // the coefficient, its z and the like
  SeriesByName partials;      // "partial", "partial_z", "partial_..."

  // The family that the statistic of this name belongs to.
  SeriesByName& family_of(const std::string& statistic);
};

// The analysed lattice of one time as its map shows it: one pixel per cell
// (ROWS x COLUMNS values, row after row), or for a lattice larger than the
// page can show, fewer pixels, each the mean of the present cells of its block
// of cells. NaN where no cell is present.
struct LatticeImage {
  int time = 0;
  std::vector<double> values;
  int rows = 0, columns = 0;           // of the image; 0: the model's rows and columns
  std::vector<std::uint32_t> present;  // present cells behind each pixel; empty: one
                                       // behind each finite value
  std::size_t missing = 0;             // missing cells of this time
};

// A barrier between `column` and `column` + 1 with a strength other than 1.
struct Barrier {
  int column = 0;
  double strength = 1.0;
};

// How the figures are written: their file formats, and whether each time's
// lattice map has a colour scale of its own or all share one.
struct FigureSettings {
  std::vector<std::string> formats{"png", "pdf"};  // of "png", "svg", "pdf", in this order
  bool map_scale_per_time = true;
};

struct FigureModel {
  FigureSettings settings;
  int run = 1;                            // its number, in the figures' file names
  std::string run_id;                     // its id in the tidy CSV ("" when none)
  std::string title;                      // the run's problem description
  std::string source;                     // the data file (or the CSV) it came from
  // The run's parameters (RunDescription), from which the caption is made;
  // none from a CSV without parameter rows.
  std::vector<RunParameter> parameters;
  Analysis analysis = Analysis::SPATIAL;  // SPATIAL or SPACE_TIME
  int max_spatial_lag = 0;                // L
  int max_temporal_lag = 0;               // K (0 in the purely spatial analysis)
  bool temporal_differencing = false;     // time t then holds x(t + 1) - x(t)
  // Ordered by time (purely spatial) or temporal lag order (space-time); a time
  // without variation has a profile without series.
  std::vector<LagProfile> profiles;
  std::vector<int> no_variation;  // times whose lattice does not vary

  // The analysed data; no lattices when they are not known (then `lattice_note`
  // says why).
  int rows = 0;
  int columns = 0;
  std::vector<LatticeImage> lattices;
  // The analysed times: more than the lattices when a page cannot show a map
  // of every time and the lattices are those of the first times.
  int lattice_times = 0;
  std::vector<Barrier> barriers;
  std::string lattice_note;

  // The profile of (time, temporal_lag), added in order when it is not there.
  LagProfile& profile(int time, int temporal_lag);
  bool varies(int time) const;
};

// Sets series[lag], widening the series with NaN.
void set_lag_value(LagSeries& series, int lag, double value);
// The value at `lag`, NaN when there is none.
double lag_value(const LagSeries& series, int lag);
// The series of `name`, or nullptr.
const LagSeries* find_series(const SeriesByName& family, const std::string& name);

}  // namespace varnock
