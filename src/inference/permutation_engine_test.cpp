#include "inference/permutation_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "inference/inference_test_support.h"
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
      const ValueSummary& v = s[spatial.coefficient_index(j, 1)];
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
    const ValueSummary& c = u[st.coefficient_index(1, 1)];
    ASSERT_TRUE(c.defined);
    st_05 += c.p_sim <= 0.05;
    st_50 += c.p_sim <= 0.5;
    partial_05 += u[st.partial_index(1, 1)].p_sim <= 0.05;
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
    EXPECT_DOUBLE_EQ(s[spatial.coefficient_index(j, 1)].p_sim, 1.0 / 200) << "time " << j + 1;
    EXPECT_GT(s[spatial.coefficient_index(j, 1)].z_sim, 5.0);
  }
  double grand = 0;
  for (const Lattice& l : data)
    grand += mean_of(l) / 4;
  const SpaceTimePermutationModel st(design, 4, 1, grand);
  const auto u = run_permutations(st, joined(data), options(199, 1, 3));
  EXPECT_DOUBLE_EQ(u[st.coefficient_index(1, 0)].p_sim, 1.0 / 200);
  EXPECT_DOUBLE_EQ(u[st.coefficient_index(1, 1)].p_sim, 1.0 / 200);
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
    ASSERT_EQ(one.size(), many.size());
    for (std::size_t v = 0; v < one.size(); ++v) {
      EXPECT_TRUE(same_bits(one[v].p_sim, many[v].p_sim) && same_bits(one[v].mean, many[v].mean) &&
                  same_bits(one[v].sd, many[v].sd) && same_bits(one[v].z_sim, many[v].z_sim) &&
                  same_bits(one[v].q025, many[v].q025) && same_bits(one[v].q975, many[v].q975))
          << "value " << v << ", " << threads << " threads";
    }
  }
  // Another seed draws other permutations.
  const auto other = run_permutations(model, joined(data), options(50, 778, 1));
  EXPECT_FALSE(same_bits(one[0].mean, other[0].mean));
}

}  // namespace
}  // namespace varnock
