#include "inference/permutation_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "inference/inference_test_support.h"
#include "inference/multiple_tests.h"
#include "inference/space_time_permutation_model.h"
#include "inference/spatial_permutation_model.h"

namespace varnock {
namespace {

using testing::Lattice;

NeighbourDesign rook_design(int rows, int columns, int max_lag) {
  NeighbourDesign d;
  d.rows = rows;
  d.columns = columns;
  d.mask = ROOK;
  d.max_lag = max_lag;
  d.weight.fill(1.0);
  d.bar_strength.fill(1.0);
  return d;
}

std::vector<double> joined(const std::vector<Lattice>& series) {
  std::vector<double> all;
  for (const Lattice& l : series)
    all.insert(all.end(), l.begin(), l.end());
  return all;
}

double mean_of(const Lattice& l) {
  double s = 0;
  for (double v : l)
    s += v;
  return s / static_cast<double>(l.size());
}

SpatialPermutationModel spatial_model(const NeighbourDesign& d,
                                      const std::vector<Lattice>& series) {
  std::vector<int> times;
  std::vector<double> means;
  for (std::size_t t = 0; t < series.size(); ++t) {
    times.push_back(static_cast<int>(t) + 1);
    means.push_back(mean_of(series[t]));
  }
  return SpatialPermutationModel(d, times, means);
}

EngineOptions options(int permutations, std::uint64_t seed, int threads) {
  EngineOptions o;
  o.permutations = permutations;
  o.seed = seed;
  o.threads = threads;
  return o;
}

// Under the null (independent values) a permutation p-value is uniform on
// 1/(N + 1), 2/(N + 1), ...: over 200 data sets of 10 x 10 x 6 (rook, spatial
// lag order 2, 199 permutations), about 5 % of the lag-1 p-values lie at or
// below 0.05 and about half at or below 0.5. The spatial analysis gives 1200
// independent lag-1 p-values (sd of the first fraction 0.006), the space-time
// analysis (temporal lag order 1) 200 (sd 0.015).
TEST(PermutationEngine, NullDataGiveCalibratedPValues) {
  testing::FaultTraps traps;
  const NeighbourDesign design = rook_design(10, 10, 2);
  int spatial_05 = 0, spatial_50 = 0, spatial_n = 0;
  int st_05 = 0, st_50 = 0, partial_05 = 0, st_n = 0;
  for (std::uint32_t set = 1; set <= 200; ++set) {
    const std::vector<Lattice> data = testing::noise_series(10, 10, 6, set);
    const SpatialPermutationModel spatial = spatial_model(design, data);
    const auto s = run_permutations(spatial, joined(data), options(199, set, 2));
    for (int j = 0; j < 6; ++j) {
      const ValueSummary& v = s.summaries[spatial.coefficient_index(j, 1)];
      ASSERT_TRUE(v.defined);
      spatial_05 += v.p_sim <= 0.05;
      spatial_50 += v.p_sim <= 0.5;
      ++spatial_n;
    }
    double grand = 0;
    for (const Lattice& l : data)
      grand += mean_of(l) / 6;
    const SpaceTimePermutationModel st(design, 6, 1, grand);
    const auto u = run_permutations(st, joined(data), options(199, set, 2));
    const ValueSummary& c = u.summaries[st.coefficient_index(1, 1)];
    ASSERT_TRUE(c.defined);
    st_05 += c.p_sim <= 0.05;
    st_50 += c.p_sim <= 0.5;
    partial_05 += u.summaries[st.partial_index(1, 1)].p_sim <= 0.05;
    ++st_n;
  }
  auto share = [](int k, int n) { return static_cast<double>(k) / n; };
  EXPECT_GE(share(spatial_05, spatial_n), 0.02);
  EXPECT_LE(share(spatial_05, spatial_n), 0.09);
  EXPECT_GE(share(spatial_50, spatial_n), 0.42);
  EXPECT_LE(share(spatial_50, spatial_n), 0.58);
  EXPECT_GE(share(st_05, st_n), 0.02);
  EXPECT_LE(share(st_05, st_n), 0.09);
  EXPECT_GE(share(st_50, st_n), 0.42);
  EXPECT_LE(share(st_50, st_n), 0.58);
  EXPECT_GE(share(partial_05, st_n), 0.02);
  EXPECT_LE(share(partial_05, st_n), 0.09);
}

// A smooth field (a sum of broad bumps, drifting slowly) is autocorrelated far
// beyond anything a permutation gives: at lag 1 every permuted value is
// smaller, p = 1 / (N + 1), in the spatial analysis of each time and in the
// space-time analysis.
TEST(PermutationEngine, SmoothFieldGivesTheSmallestPValue) {
  testing::FaultTraps traps;
  const std::vector<Lattice> data = testing::smooth_series(15, 15, 4, 3);
  const NeighbourDesign design = rook_design(15, 15, 3);
  const SpatialPermutationModel spatial = spatial_model(design, data);
  const auto s = run_permutations(spatial, joined(data), options(199, 1, 3));
  for (int j = 0; j < 4; ++j) {
    EXPECT_DOUBLE_EQ(s.summaries[spatial.coefficient_index(j, 1)].p_sim, 1.0 / 200)
        << "time " << j + 1;
    EXPECT_GT(s.summaries[spatial.coefficient_index(j, 1)].z_sim, 5.0);
  }
  double grand = 0;
  for (const Lattice& l : data)
    grand += mean_of(l) / 4;
  const SpaceTimePermutationModel st(design, 4, 1, grand);
  const auto u = run_permutations(st, joined(data), options(199, 1, 3));
  EXPECT_DOUBLE_EQ(u.summaries[st.coefficient_index(1, 0)].p_sim, 1.0 / 200);
  EXPECT_DOUBLE_EQ(u.summaries[st.coefficient_index(1, 1)].p_sim, 1.0 / 200);
}

bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// One random stream per permutation and summaries formed in permutation order:
// 1, 2 and 7 threads give the same bits (50 permutations: the chunks of the
// threads end unevenly).
TEST(PermutationEngine, ThreadCountDoesNotChangeANumber) {
  const std::vector<Lattice> data = testing::noise_series(8, 9, 5, 21);
  NeighbourDesign design = rook_design(8, 9, 3);
  design.mask = SQUARE;
  design.barrier = true;
  design.bar_strength[3] = 0.5;
  double grand = 0;
  for (const Lattice& l : data)
    grand += mean_of(l) / 5;
  const SpaceTimePermutationModel model(design, 5, 2, grand);
  const auto one = run_permutations(model, joined(data), options(50, 777, 1));
  for (int threads : {2, 7}) {
    const auto many = run_permutations(model, joined(data), options(50, 777, threads));
    ASSERT_EQ(one.summaries.size(), many.summaries.size());
    for (std::size_t v = 0; v < one.summaries.size(); ++v) {
      EXPECT_TRUE(same_bits(one.summaries[v].p_sim, many.summaries[v].p_sim) &&
                  same_bits(one.summaries[v].mean, many.summaries[v].mean) &&
                  same_bits(one.summaries[v].sd, many.summaries[v].sd) &&
                  same_bits(one.summaries[v].z_sim, many.summaries[v].z_sim) &&
                  same_bits(one.summaries[v].q025, many.summaries[v].q025) &&
                  same_bits(one.summaries[v].q975, many.summaries[v].q975))
          << "value " << v << ", " << threads << " threads";
    }
  }
  // Another seed draws other permutations.
  const auto other = run_permutations(model, joined(data), options(50, 778, 1));
  EXPECT_FALSE(same_bits(one.summaries[0].mean, other.summaries[0].mean));
}

// A model whose values are its lattices' cells themselves, so that the
// permuted values show what each permutation did; a value is formed only
// where the cell is not negative.
class CellsModel : public PermutationModel {
 public:
  CellsModel(int lattices, int cells) : lattices_(lattices), cells_(cells) {}
  int lattice_count() const override { return lattices_; }
  int cells() const override { return cells_; }
  int sample_time(int j) const override { return j + 1; }
  int value_count() const override { return lattices_ * cells_; }
  std::unique_ptr<Workspace> make_workspace() const override {
    return std::make_unique<Workspace>();
  }
  void evaluate(const double* lattices, Workspace&, double* values, bool* defined) const override {
    for (int v = 0; v < value_count(); ++v) {
      values[v] = lattices[v];
      defined[v] = lattices[v] >= 0.0;
    }
  }

 private:
  int lattices_, cells_;
};

// What each null does to 3 lattices of 4 x 5 (cell c of time t holds 100 t +
// c): cells shuffles each time on its own (each time keeps its values, the
// times' orders differ); series applies one order to every time; toroidal
// shifts each time by whole rows and columns, wrapping round.
TEST(PermutationEngine, EachNullMovesTheCellsAsItSays) {
  const int rows = 4, columns = 5, cells = rows * columns, times = 3;
  std::vector<double> lattices;
  for (int t = 1; t <= times; ++t) {
    for (int c = 0; c < cells; ++c)
      lattices.push_back(100.0 * t + c);
  }
  const CellsModel model(times, cells);
  for (NullModel null : {NullModel::CELLS, NullModel::SERIES, NullModel::TOROIDAL}) {
    SCOPED_TRACE(null_name(null));
    EngineOptions o = options(40, 9, 2);
    o.null = null;
    o.rows = rows;
    o.columns = columns;
    const PermutationResult r = run_permutations(model, lattices, o);
    int orders_differ = 0;
    for (int i = 0; i < 40; ++i) {
      // The cell each lattice's position got, as an index of its own lattice.
      std::vector<std::vector<int>> from(times);
      for (int t = 0; t < times; ++t) {
        for (int c = 0; c < cells; ++c)
          from[t].push_back(static_cast<int>(r.permuted(i, t * cells + c)) - 100 * (t + 1));
        std::vector<int> sorted = from[t];
        std::sort(sorted.begin(), sorted.end());
        for (int c = 0; c < cells; ++c)
          ASSERT_EQ(sorted[c], c) << "permutation " << i << " time " << t + 1;
      }
      orders_differ += from[0] != from[1] || from[1] != from[2];
      if (null == NullModel::SERIES) {
        EXPECT_EQ(from[0], from[1]);
        EXPECT_EQ(from[1], from[2]);
      }
      if (null == NullModel::TOROIDAL) {
        for (int t = 0; t < times; ++t) {
          const int dr = from[t][0] / columns, dc = from[t][0] % columns;
          for (int c = 0; c < cells; ++c)
            ASSERT_EQ(from[t][c],
                      ((c / columns + dr) % rows) * columns + (c % columns + dc) % columns)
                << "permutation " << i << " time " << t + 1 << " cell " << c;
        }
      }
    }
    if (null != NullModel::SERIES) {
      EXPECT_GT(orders_differ, 30);
    }
  }
}

// A permuted value that cannot be formed is left out of its value's summary:
// n_formed counts the others, and the p-value is over them alone. The first
// cell of a lattice of 1, 2, -1, -2 is formed when a non-negative value lands
// there: in about half of the permutations.
TEST(PermutationEngine, PermutationsThatCannotFormAValueAreLeftOut) {
  const std::vector<double> lattice = {1.0, 2.0, -1.0, -2.0};
  const CellsModel model(1, 4);
  const PermutationResult r = run_permutations(model, lattice, options(200, 3, 2));
  int formed = 0, at_least_observed = 0;
  for (int i = 0; i < 200; ++i) {
    if (!r.formed(i, 0)) continue;
    ++formed;
    at_least_observed += r.permuted(i, 0) >= 1.0;
  }
  const ValueSummary& s = r.summaries[0];
  ASSERT_TRUE(s.defined);
  EXPECT_EQ(s.n_formed, formed);
  EXPECT_GT(formed, 70);
  EXPECT_LT(formed, 130);
  EXPECT_DOUBLE_EQ(s.p_greater, (1.0 + at_least_observed) / (formed + 1.0));
  // The observed value of a cell that cannot be formed has no summary.
  EXPECT_FALSE(r.summaries[2].defined);
}

// AR(1) series in time (phi 0.8) at every cell, with no spatial structure:
// each cell's value is 0.8 times its last plus noise.
std::vector<Lattice> ar1_series(int rows, int columns, int times, double phi, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<Lattice> series(static_cast<std::size_t>(times), Lattice(rows * columns));
  for (int c = 0; c < rows * columns; ++c) {
    double v = noise(rng) / std::sqrt(1.0 - phi * phi);
    for (int t = 0; t < times; ++t) {
      if (t > 0) v = phi * v + noise(rng);
      series[static_cast<std::size_t>(t)][static_cast<std::size_t>(c)] = 10.0 + v;
    }
  }
  return series;
}

// A seeded simulation of each null, 200 data sets of 8 x 8 x 6 (rook, spatial
// lag order 2, temporal lag order 1, 199 permutations), the share of p <= 0.05
// at (1, 1), where 5 % +- 1.5 % is calibrated:
// - iid data: every null, and the global test of the coefficients' table;
// - AR(1) series without spatial structure: the series null is calibrated,
//   while the cells null (which breaks each cell's series) rejects far more.
TEST(PermutationEngine, EachNullIsCalibratedUnderTheDataItKeeps) {
  testing::FaultTraps traps;
  const NeighbourDesign design = rook_design(8, 8, 2);
  const int sets = 200, times = 6;
  auto rejects = [&](bool ar1, NullModel null, bool global) {
    int rejected = 0;
    for (std::uint32_t set = 1; set <= static_cast<std::uint32_t>(sets); ++set) {
      const std::vector<Lattice> data =
          ar1 ? ar1_series(8, 8, times, 0.8, set) : testing::noise_series(8, 8, times, set);
      double grand = 0;
      for (const Lattice& l : data)
        grand += mean_of(l) / times;
      const SpaceTimePermutationModel model(design, times, 1, grand);
      EngineOptions o = options(199, set, 2);
      o.null = null;
      o.rows = o.columns = 8;
      const PermutationResult r = run_permutations(model, joined(data), o);
      double p = 1.0;
      if (global) {
        std::vector<int> tested;
        for (int l = 1; l <= 2; ++l)
          tested.push_back(model.coefficient_index(1, l));
        EXPECT_TRUE(global_p_value(r, tested, p));
      } else {
        p = r.summaries[model.coefficient_index(1, 1)].p_sim;
      }
      rejected += p <= 0.05;
    }
    return static_cast<double>(rejected) / sets;
  };
  for (NullModel null : {NullModel::CELLS, NullModel::SERIES, NullModel::TOROIDAL}) {
    const double share = rejects(false, null, false);
    EXPECT_GE(share, 0.02) << null_name(null);
    EXPECT_LE(share, 0.09) << null_name(null);
  }
  const double global = rejects(false, NullModel::SERIES, true);
  EXPECT_GE(global, 0.02);
  EXPECT_LE(global, 0.09);
  const double series = rejects(true, NullModel::SERIES, false);
  EXPECT_GE(series, 0.02);
  EXPECT_LE(series, 0.09);
  EXPECT_GT(rejects(true, NullModel::CELLS, false), 0.2);
}

}  // namespace
}  // namespace varnock
