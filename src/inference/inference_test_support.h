// Test support for the permutation tests: a layer fixture whose lattice series
// holds given lattices as the data preparation leaves them, a consumer of the
// table writer that keeps every value, generators of seeded lattices, and a
// guard that traps floating-point faults as the program does.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "data/series_lattices.h"
#include "base/table_writer.h"
#include "data/lattice.h"
#include "helpers/layer_test.h"
#include "inference/inference_program.h"

namespace varnock::testing {

using Lattice = std::vector<double>;  // row after row

// Division by zero, invalid operations and overflow fault while it lives, as
// in the program; a fault kills the test binary.
class FaultTraps {
 public:
  FaultTraps() {
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
  }
  ~FaultTraps() { fedisableexcept(FE_ALL_EXCEPT); }
};

// Every value, row and note the table writer hands on.
class Capture : public TableConsumer {
 public:
  using Key = std::tuple<Table, Statistic, int, int, int>;  // table, statistic, time, k, l
  void begin_table(Table, int) override {}
  void begin_row(const Place&) override {}
  void value(const Place& place, long double value) override {
    values[{place.table, place.statistic, place.time, place.temporal_lag, place.spatial_lag}] =
        value;
    order.push_back(
        {{place.table, place.statistic, place.time, place.temporal_lag, place.spatial_lag}, value});
  }
  void end_row(const Place&) override {}
  void end_table(Table, int) override {}
  void no_variation(Table table, int time) override { notes.push_back({table, time}); }
  void end_analysis(Analysis) override {}

  bool has(Table table, Statistic statistic, int time, int k, int l) const {
    return values.count({table, statistic, time, k, l}) > 0;
  }
  long double at(Table table, Statistic statistic, int time, int k, int l) const {
    return values.at({table, statistic, time, k, l});
  }

  std::map<Key, long double> values;
  std::vector<std::pair<Key, long double>> order;  // as written
  std::vector<std::pair<Table, int>> notes;
};

// Independent values, the same for the same seed.
inline std::vector<Lattice> noise_series(int rows, int columns, int times, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> value(20.0, 4.0);
  std::vector<Lattice> series(static_cast<std::size_t>(times));
  for (Lattice& lattice : series) {
    for (int i = 0; i < rows * columns; ++i)
      lattice.push_back(value(rng));
  }
  return series;
}

// A smooth field: a sum of broad bumps, drifting slowly from time to time,
// with a little noise.
inline std::vector<Lattice> smooth_series(int rows, int columns, int times, std::uint32_t seed,
                                          double noise = 0.05) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> where(0.0, 1.0);
  std::normal_distribution<double> jitter(0.0, noise);
  struct Bump {
    double r, c, height;
  };
  std::vector<Bump> bumps;
  for (int b = 0; b < 4; ++b)
    bumps.push_back({where(rng) * rows, where(rng) * columns, 5.0 + 10.0 * where(rng)});
  const double width = 0.35 * std::max(rows, columns);
  std::vector<Lattice> series(static_cast<std::size_t>(times));
  for (int t = 0; t < times; ++t) {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        double v = 30.0;
        for (const Bump& b : bumps) {
          const double dr = r - b.r - 0.3 * t, dc = c - b.c - 0.2 * t;
          v += b.height * std::exp(-(dr * dr + dc * dc) / (2.0 * width * width));
        }
        series[static_cast<std::size_t>(t)].push_back(v + jitter(rng));
      }
    }
  }
  return series;
}

// The state of the permutation tests' procedure and of the analyses before it.
struct InferenceLayer : AnalysisLayer, PermutationSettings {
  explicit InferenceLayer(Console& c) : AnalysisLayer(c) {}
};

// The state of a run whose parameters, weights, barriers, lattice series and
// means are set as the run driver and the data preparation leave them; its
// tables go to the text report (`report`) and to `capture`.
class PreparedRunTest : public ReportedLayerTest<InferenceLayer> {
 protected:
  PreparedRunTest() { p.TABLES.add(capture); }
  ~PreparedRunTest() override { p.TABLES.remove(capture); }

  void prepare(int rows, int columns, MASK_TYPE mask, int K, int L,
               const std::vector<Lattice>& times, std::vector<double> weights = {},
               std::vector<double> barriers = {}) {
    p.ROWS = static_cast<std::int16_t>(rows);
    p.COLUMNS = static_cast<std::int16_t>(columns);
    p.CELLS = static_cast<std::int16_t>(rows * columns);
    p.MAX_TIME = p.TIME = static_cast<std::int16_t>(times.size());
    p.MAX_TEMP_LAG = static_cast<std::int16_t>(K);
    p.MAX_SPACE_LAG = static_cast<std::int16_t>(L);
    p.MASK = mask;
    for (int l = 0; l <= edition::SPACE_LAG_LIMIT; ++l)
      p.WEIGHT[l] =
          static_cast<std::size_t>(l) < weights.size() ? weights[static_cast<std::size_t>(l)] : 1.0;
    p.BARRIER = !barriers.empty();
    for (int c = 1; c <= CMAX; ++c)
      p.BAR_STRENGTH[c] = static_cast<std::size_t>(c - 1) < barriers.size()
                              ? barriers[static_cast<std::size_t>(c - 1)]
                              : 1.0;
    p.SERIES = LatticeSeries(rows, columns, static_cast<int>(times.size()));
    long double grand_total = 0;
    for (std::size_t t = 0; t < times.size(); ++t) {
      SPACE space{};
      long double total = 0;
      for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
          space(r, c) = times[t][static_cast<std::size_t>((r - 1) * columns + c - 1)];
          total += space(r, c);
        }
      }
      grand_total += total;
      p.MEAN[t + 1] = total / p.CELLS;
      store_lattice(space, static_cast<int>(t) + 1, p.SERIES);
    }
    p.GRAND_MEAN = grand_total / (p.CELLS * static_cast<long double>(times.size()));
    // Every pause of the analyses.
    for (std::size_t t = 0; t < 2 * times.size() + 8; ++t)
      console.add_input("\n");
  }

  Capture capture;
};

}  // namespace varnock::testing
