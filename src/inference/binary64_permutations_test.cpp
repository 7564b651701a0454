// The permutation tests of the binary64 analysis against a plain reference
// written in the test: the nulls' shuffles drawn from the random streams of
// (seed, permutation, time) and applied value by value, the coefficients and
// partials from the neighbour candidate lists and a plain inverse of the
// correlation matrix, the p-values counted directly. Then the classic
// permutations on the same data, and any number of threads.
#include "inference/binary64_permutations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <span>
#include <stdexcept>

#include "inference/random_stream.h"
#include "inference/space_time_permutation_model.h"
#include "inference/spatial_permutation_model.h"
#include "neighbours/proximity_patterns.h"

namespace varnock {
namespace {

// A lattice with a smooth part (coefficients far from 0) and noise; `gaps`
// cells (t, r, c) missing.
LatticeSeries lattice(int rows, int columns, int times, std::vector<std::array<int, 3>> gaps,
                      unsigned seed) {
  LatticeSeries s(rows, columns, times);
  std::mt19937_64 g(seed);
  std::normal_distribution<double> noise(0.0, 1.0);
  for (int t = 1; t <= times; ++t)
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= columns; ++c)
        s.set_value(t, r, c, 20.0 + 3.0 * std::sin(0.7 * r + 0.5 * c + 0.3 * t) + noise(g));
  for (const auto& [t, r, c] : gaps)
    s.set_missing(t, r, c);
  return s;
}

LatticeDesign design_of(const LatticeSeries& s, MASK_TYPE mask, int L) {
  LatticeDesign d;
  d.rows = s.rows();
  d.columns = s.columns();
  d.mask = mask;
  d.max_lag = L;
  d.weight = scheme_weights(1, std::max(L, 1));
  d.bar_strength.assign(static_cast<std::size_t>(s.columns()) + 1, 1.0);
  return d;
}

// ---- The plain reference: a lattice as values with a presence flag.

struct Plain {
  int rows, columns, times;
  std::vector<double> v;   // [t - 1][r - 1][c - 1]
  std::vector<bool> here;  // present
  std::size_t at(int t, int r, int c) const {
    return (static_cast<std::size_t>(t - 1) * rows + (r - 1)) * columns + (c - 1);
  }
};

Plain plain_of(const LatticeSeries& s) {
  Plain p{s.rows(), s.columns(), s.times(), {}, {}};
  for (std::size_t i = 0; i < s.size(); ++i) {
    p.v.push_back(s.present_at(i) ? s.value_at(i) : 0.0);
    p.here.push_back(s.present_at(i));
  }
  return p;
}

// Permutation i of the lattice under the null, value by value.
Plain shuffled(const Plain& in, NullModel null, std::uint64_t seed, std::uint64_t i) {
  Plain out = in;
  const int n = in.rows * in.columns;
  if (null == NullModel::SERIES) {
    // The cells present at every time trade whole series; the others stay.
    std::vector<double> cells;
    for (int c = 0; c < n; ++c) {
      bool everywhere = true;
      for (int t = 1; t <= in.times; ++t)
        everywhere = everywhere && in.here[static_cast<std::size_t>(t - 1) * n + c];
      if (everywhere) cells.push_back(c);
    }
    std::vector<double> moved = cells;
    RandomStream(seed, i, 0).shuffle(std::span<double>(moved));
    for (int t = 1; t <= in.times; ++t)
      for (std::size_t k = 0; k < cells.size(); ++k)
        out.v[static_cast<std::size_t>(t - 1) * n + static_cast<std::size_t>(cells[k])] =
            in.v[static_cast<std::size_t>(t - 1) * n + static_cast<std::size_t>(moved[k])];
    return out;
  }
  for (int t = 1; t <= in.times; ++t) {
    RandomStream stream(seed, i, static_cast<std::uint64_t>(t));
    if (null == NullModel::CELLS) {
      // The present values of the time, shuffled, back into the present cells.
      std::vector<double> values;
      for (int r = 1; r <= in.rows; ++r)
        for (int c = 1; c <= in.columns; ++c)
          if (in.here[in.at(t, r, c)]) values.push_back(in.v[in.at(t, r, c)]);
      stream.shuffle(std::span<double>(values));
      std::size_t k = 0;
      for (int r = 1; r <= in.rows; ++r)
        for (int c = 1; c <= in.columns; ++c)
          if (in.here[in.at(t, r, c)]) out.v[out.at(t, r, c)] = values[k++];
    } else {
      const int dr = static_cast<int>(stream.below(static_cast<std::uint32_t>(in.rows)));
      const int dc = static_cast<int>(stream.below(static_cast<std::uint32_t>(in.columns)));
      for (int r = 1; r <= in.rows; ++r)
        for (int c = 1; c <= in.columns; ++c)
          out.v[out.at(t, r, c)] =
              in.v[in.at(t, (r - 1 + dr) % in.rows + 1, (c - 1 + dc) % in.columns + 1)];
    }
  }
  return out;
}

// The lag-l field of (r, c) at time t: the mean of the present neighbours'
// deviations (binary weights), the cell's own deviation at lag 0, 0 for a
// missing centre or one without present neighbours.
double field(const Plain& p, const LatticeDesign& d, int t, int l, int r, int c, double centre) {
  if (!p.here[p.at(t, r, c)]) return 0.0;
  if (l == 0) return p.v[p.at(t, r, c)] - centre;
  double sum = 0.0;
  int n = 0;
  for_each_candidate(pattern_of(d.mask), l, r, c, [&](int q, int s) {
    if (q < 1 || q > p.rows || s < 1 || s > p.columns || !p.here[p.at(t, q, s)]) return;
    sum += p.v[p.at(t, q, s)] - centre;
    ++n;
  });
  return n > 0 ? sum / n : 0.0;
}

// Row 0 of the correlation matrix of the variables and the partials of
// variable 0 with each other one, from a plain Gauss-Jordan inverse.
void correlations_and_partials(const std::vector<std::vector<double>>& variables,
                               std::vector<double>& r0, std::vector<double>& partial) {
  const std::size_t m = variables.size(), n = variables[0].size();
  std::vector<std::vector<double>> a(m, std::vector<double>(2 * m, 0.0));
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < m; ++j) {
      double gij = 0, gii = 0, gjj = 0;
      for (std::size_t x = 0; x < n; ++x) {
        gij += variables[i][x] * variables[j][x];
        gii += variables[i][x] * variables[i][x];
        gjj += variables[j][x] * variables[j][x];
      }
      a[i][j] = gij / std::sqrt(gii * gjj);
      a[i][m + j] = i == j ? 1.0 : 0.0;
    }
  r0.assign(a[0].begin(), a[0].begin() + static_cast<long>(m));
  for (std::size_t k = 0; k < m; ++k) {
    std::size_t piv = k;
    for (std::size_t i = k + 1; i < m; ++i)
      if (std::fabs(a[i][k]) > std::fabs(a[piv][k])) piv = i;
    std::swap(a[k], a[piv]);
    const double d = a[k][k];
    for (double& x : a[k]) x /= d;
    for (std::size_t i = 0; i < m; ++i) {
      if (i == k) continue;
      const double f = a[i][k];
      for (std::size_t j = 0; j < 2 * m; ++j) a[i][j] -= f * a[k][j];
    }
  }
  partial.assign(m, 0.0);
  for (std::size_t j = 0; j < m; ++j)
    partial[j] = -a[0][m + j] / std::sqrt(a[0][m] * a[j][m + j]);
}

double mean_of(const Plain& p, int first, int last) {
  double sum = 0;
  long n = 0;
  for (int t = first; t <= last; ++t)
    for (int r = 1; r <= p.rows; ++r)
      for (int c = 1; c <= p.columns; ++c)
        if (p.here[p.at(t, r, c)]) sum += p.v[p.at(t, r, c)], ++n;
  return sum / n;
}

// The values in the engine's order: space-time (K >= 1, centred on the grand
// mean) the coefficients of (k, l) then their partials; purely spatial, per
// time, the coefficients of lags 1 .. L then their partials.
std::vector<double> reference_values(const Plain& p, const LatticeDesign& d, int K,
                                     double grand_mean, const std::vector<double>& means) {
  const int L = d.max_lag;
  std::vector<double> out, r0, partial;
  if (K > 0) {
    std::vector<std::vector<double>> vars(1);
    for (int s = K + 1; s <= p.times; ++s)
      for (int r = 1; r <= p.rows; ++r)
        for (int c = 1; c <= p.columns; ++c) vars[0].push_back(field(p, d, s, 0, r, c, grand_mean));
    for (int k = 1; k <= K; ++k)
      for (int l = 0; l <= L; ++l) {
        vars.emplace_back();
        for (int s = K + 1; s <= p.times; ++s)
          for (int r = 1; r <= p.rows; ++r)
            for (int c = 1; c <= p.columns; ++c)
              vars.back().push_back(field(p, d, s - k, l, r, c, grand_mean));
      }
    correlations_and_partials(vars, r0, partial);
    out.assign(r0.begin() + 1, r0.end());
    out.insert(out.end(), partial.begin() + 1, partial.end());
    return out;
  }
  for (int t = 1; t <= p.times; ++t) {
    std::vector<std::vector<double>> vars(static_cast<std::size_t>(L) + 1);
    for (int l = 0; l <= L; ++l)
      for (int r = 1; r <= p.rows; ++r)
        for (int c = 1; c <= p.columns; ++c)
          vars[static_cast<std::size_t>(l)].push_back(field(p, d, t, l, r, c, means[t - 1]));
    correlations_and_partials(vars, r0, partial);
    out.insert(out.end(), r0.begin() + 1, r0.end());
    out.insert(out.end(), partial.begin() + 1, partial.end());
  }
  return out;
}

struct NullCase {
  NullModel null;
  int K;
};

// Every null, both analyses, on 6 x 5 x 4 with one cell missing (a full
// lattice for the toroidal null): each permuted value equals the reference's
// permutation to 1e-12, and the p-values equal the counts made here.
TEST(EnginePermutations, AgreeWithThePlainReference) {
  const NullCase cases[] = {{NullModel::CELLS, 1},  {NullModel::SERIES, 1},
                            {NullModel::TOROIDAL, 1}, {NullModel::CELLS, 0},
                            {NullModel::SERIES, 0},   {NullModel::TOROIDAL, 0}};
  constexpr int N = 19;
  constexpr std::uint64_t SEED = 4242;
  for (const NullCase& c : cases) {
    SCOPED_TRACE(std::string(null_name(c.null)) + " K " + std::to_string(c.K));
    std::vector<std::array<int, 3>> gaps;
    if (c.null != NullModel::TOROIDAL) gaps.push_back({2, 3, 4});
    const LatticeSeries s = lattice(6, 5, 4, gaps, 11);
    const LatticeDesign d = design_of(s, SQUARE, 2);
    const EngineStatistics statistics(s, d, c.K, false, 1);
    EngineOptions options;
    options.permutations = N;
    options.seed = SEED;
    options.null = c.null;
    const PermutationResult result = run_engine_permutations(statistics, s, options);

    const Plain p = plain_of(s);
    std::vector<double> means;
    for (int t = 1; t <= p.times; ++t) means.push_back(mean_of(p, t, t));
    const double grand = mean_of(p, 1, p.times);
    const std::vector<double> observed = reference_values(p, d, c.K, grand, means);
    ASSERT_EQ(static_cast<int>(observed.size()), statistics.value_count());
    std::vector<std::vector<double>> permuted;
    for (int i = 1; i <= N; ++i)
      permuted.push_back(reference_values(shuffled(p, c.null, SEED, i), d, c.K, grand, means));

    for (std::size_t v = 0; v < observed.size(); ++v) {
      const ValueSummary& got = result.summaries[v];
      ASSERT_TRUE(got.defined) << v;
      ASSERT_EQ(got.n_formed, N);
      EXPECT_NEAR(got.observed, observed[v], 1e-12) << v;
      double mean = 0;
      for (int i = 0; i < N; ++i) {
        EXPECT_NEAR(result.permuted(i, static_cast<int>(v)), permuted[i][v], 1e-12) << v << " " << i;
        mean += permuted[i][v] / N;
      }
      int beyond = 1, above = 1, below = 1;
      for (int i = 0; i < N; ++i) {
        const double x = permuted[i][v];
        beyond += std::fabs(x - mean) >= std::fabs(observed[v] - mean) - 1e-12;
        above += x >= observed[v] - 1e-12;
        below += x <= observed[v] + 1e-12;
      }
      EXPECT_DOUBLE_EQ(got.p_sim, beyond / (N + 1.0)) << v;
      EXPECT_DOUBLE_EQ(got.p_greater, above / (N + 1.0)) << v;
      EXPECT_DOUBLE_EQ(got.p_less, below / (N + 1.0)) << v;
      EXPECT_NEAR(got.mean, mean, 1e-12) << v;
    }
  }
}

// A shift would move missing cells: the toroidal null refuses them.
TEST(EnginePermutations, ToroidalNullRefusesMissingCells) {
  const LatticeSeries s = lattice(4, 4, 3, {{1, 1, 1}}, 3);
  const EngineStatistics statistics(s, design_of(s, ROOK, 1), 1, false, 1);
  EngineOptions options;
  options.permutations = 3;
  options.null = NullModel::TOROIDAL;
  EXPECT_THROW(run_engine_permutations(statistics, s, options), std::invalid_argument);
}

// Without missing cells the engine's permutations are the classic ones: the
// same shuffles of the same streams, so the same p-values, every null, both
// analyses (the statistics agree to rounding, the counts exactly).
TEST(EnginePermutations, ShuffleAsTheClassicPermutations) {
  const LatticeSeries s = lattice(7, 6, 5, {}, 29);
  std::vector<double> lattices(s.binary64_time(1), s.binary64_time(1) + s.size());
  const LatticeDesign d = design_of(s, QUEEN, 2);
  NeighbourDesign nd;
  nd.rows = s.rows();
  nd.columns = s.columns();
  nd.mask = QUEEN;
  nd.max_lag = 2;
  for (int l = 0; l <= 2; ++l) nd.weight[static_cast<std::size_t>(l)] = 1.0;
  const Plain p = plain_of(s);
  for (const NullModel null : {NullModel::CELLS, NullModel::SERIES, NullModel::TOROIDAL}) {
    for (const int K : {2, 0}) {
      SCOPED_TRACE(std::string(null_name(null)) + " K " + std::to_string(K));
      EngineOptions options;
      options.permutations = 49;
      options.seed = 7;
      options.null = null;
      options.rows = s.rows();
      options.columns = s.columns();
      const EngineStatistics statistics(s, d, K, false, 1);
      const PermutationResult engine = run_engine_permutations(statistics, s, options);
      std::vector<double> means;
      for (int t = 1; t <= s.times(); ++t) means.push_back(mean_of(p, t, t));
      if (K > 0) {
        const SpaceTimePermutationModel model(nd, s.times(), K, mean_of(p, 1, s.times()));
        const PermutationResult classic = run_permutations(model, lattices, options);
        for (int k = 1; k <= K; ++k)
          for (int l = 0; l <= 2; ++l) {
            for (const auto& [a, b] : {std::pair{statistics.coefficient_index(k, l), model.coefficient_index(k, l)},
                                      std::pair{statistics.partial_index(k, l), model.partial_index(k, l)}}) {
              EXPECT_EQ(engine.summaries[a].p_sim, classic.summaries[b].p_sim) << k << " " << l;
              EXPECT_EQ(engine.summaries[a].p_greater, classic.summaries[b].p_greater);
              EXPECT_NEAR(engine.summaries[a].mean, classic.summaries[b].mean, 1e-13);
            }
          }
      } else {
        std::vector<int> times{1, 2, 3, 4, 5};
        const SpatialPermutationModel model(nd, times, means);
        const PermutationResult classic = run_permutations(model, lattices, options);
        for (int t = 1; t <= s.times(); ++t)
          for (int l = 1; l <= 2; ++l) {
            for (const auto& [a, b] : {std::pair{statistics.spatial_coefficient_index(t, l), model.coefficient_index(t - 1, l)},
                                      std::pair{statistics.spatial_partial_index(t, l), model.partial_index(t - 1, l)}}) {
              EXPECT_EQ(engine.summaries[a].p_sim, classic.summaries[b].p_sim) << t << " " << l;
              EXPECT_EQ(engine.summaries[a].p_less, classic.summaries[b].p_less);
              EXPECT_NEAR(engine.summaries[a].mean, classic.summaries[b].mean, 1e-13);
            }
          }
      }
    }
  }
}

// A binary32 series (a float32 raster) is shuffled in its own type: the same
// permutations as of the same values held in binary64, every null, with and
// without a missing cell.
TEST(EnginePermutations, Binary32SeriesShufflesAsBinary64) {
  for (const bool gap : {false, true}) {
    const LatticeSeries wide = lattice(9, 8, 3, {}, 17);
    LatticeSeries narrow(9, 8, 3, LatticeSeries::ValueType::BINARY32), same(9, 8, 3);
    for (std::size_t i = 0; i < wide.size(); ++i) {
      narrow.set_value_at(i, wide.value_at(i));
      same.set_value_at(i, static_cast<float>(wide.value_at(i)));
    }
    if (gap) {
      narrow.set_missing(2, 4, 4);
      same.set_missing(2, 4, 4);
    }
    const LatticeDesign d = design_of(wide, ROOK, 2);
    for (const NullModel null : {NullModel::CELLS, NullModel::SERIES, NullModel::TOROIDAL}) {
      if (gap && null == NullModel::TOROIDAL) continue;
      SCOPED_TRACE(std::string(null_name(null)) + (gap ? " gap" : ""));
      EngineOptions options;
      options.permutations = 9;
      options.null = null;
      const PermutationResult a =
          run_engine_permutations(EngineStatistics(narrow, d, 1, false, 1), narrow, options);
      const PermutationResult b =
          run_engine_permutations(EngineStatistics(same, d, 1, false, 1), same, options);
      for (int i = 0; i < 9; ++i)
        for (int v = 0; v < 6; ++v) EXPECT_EQ(a.permuted(i, v), b.permuted(i, v)) << i << " " << v;
    }
  }
}

// Threads go to one permutation while the lattice has a block for each;
// then to several, bounded by the permutations and 1 GiB of permuted copies.
TEST(EnginePermutations, Concurrency) {
  struct Case {
    int blocks, threads, permutations;
    double copy_bytes;
    int at_once, threads_each;
  };
  const Case cases[] = {{31, 15, 999, 8e7, 1, 15}, {1, 15, 999, 1e4, 15, 1},
                        {3, 7, 999, 1e6, 2, 3},    {1, 8, 999, 3e8, 3, 1},
                        {1, 8, 2, 1e4, 2, 1},      {1, 4, 999, 5e9, 1, 1}};
  for (const Case& c : cases) {
    const PermutationConcurrency got =
        permutation_concurrency(c.blocks, c.threads, c.permutations, c.copy_bytes);
    EXPECT_EQ(got.at_once, c.at_once) << c.blocks << " blocks, " << c.threads << " threads";
    EXPECT_EQ(got.threads_each, c.threads_each) << c.blocks << " blocks, " << c.threads << " threads";
  }
}

// A lattice of three row blocks with missing cells: 1, 2 and 7 threads (one
// permutation at a time on 2 threads; 2 at once with 3 threads each on 7)
// give the same bits of every permuted value and summary.
TEST(EnginePermutations, AnyThreadCountGivesTheSameBits) {
  const LatticeSeries s = lattice(300, 250, 3, {{1, 5, 5}, {2, 150, 7}, {3, 299, 249}}, 5);
  const LatticeDesign d = design_of(s, ROOK, 2);
  ASSERT_EQ(
      permutation_concurrency(EngineStatistics(s, d, 1, false, 1).blocks(), 16, 5, 2e6).at_once, 2);
  std::vector<PermutationResult> results;
  for (const int threads : {1, 2, 16}) {
    const EngineStatistics statistics(s, d, 1, true, threads);
    EngineOptions options;
    options.permutations = 5;
    options.seed = 99;
    options.threads = threads;
    options.null = NullModel::CELLS;
    results.push_back(run_engine_permutations(statistics, s, options));
  }
  const int count = 2 * 3;
  for (std::size_t r = 1; r < results.size(); ++r)
    for (int v = 0; v < count; ++v) {
      for (int i = 0; i < 5; ++i) {
        const double a = results[0].permuted(i, v), b = results[r].permuted(i, v);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << r << " " << v << " " << i;
      }
      EXPECT_EQ(results[0].summaries[v].p_sim, results[r].summaries[v].p_sim);
      EXPECT_EQ(std::memcmp(&results[0].summaries[v].sd, &results[r].summaries[v].sd,
                            sizeof(double)),
                0);
    }
}

}  // namespace
}  // namespace varnock
