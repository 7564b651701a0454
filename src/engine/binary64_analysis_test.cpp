// The binary64 analysis against a plain reference written from the
// definitions: neighbours by the candidate lists, barrier products as
// TOTAL_BARRIER forms them, means over present cells, partials by cofactors
// of plain determinants.
#include "engine/binary64_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <tuple>

#include "neighbours/proximity_patterns.h"

namespace varnock {
namespace {

using Key = std::tuple<Table, Statistic, int, int, int>;

// Files every value under its full place and ignores table and row boundaries, so tests can look
// results up regardless of writing order. Coordinates that a table does not set keep the defaults
// of Place, hence the lookups with spatial lag -1.
class Collected : public TableConsumer {
 public:
  std::map<Key, double> values;
  std::vector<int> no_variation_times;
  void begin_table(Table, int) override {}
  void begin_row(const Place&) override {}
  void value(const Place& p, long double v) override {
    // The analysis computes in double, and a double widened to long double narrows back unchanged,
    // so the bitwise comparison of thread counts still holds here.
    values[{p.table, p.statistic, p.time, p.temporal_lag, p.spatial_lag}] = static_cast<double>(v);
  }
  void end_row(const Place&) override {}
  void end_table(Table, int) override {}
  void no_variation(Table, int time) override { no_variation_times.push_back(time); }
  void end_analysis(Analysis) override {}
  // A missing value fails the test and yields NAN, which fails the caller's comparison too,
  // instead of dereferencing the end iterator.
  double at(Table t, Statistic s, int time, int k, int l) const {
    const auto it = values.find({t, s, time, k, l});
    EXPECT_NE(it, values.end()) << "no value at time " << time << ", k " << k << ", l " << l;
    return it == values.end() ? NAN : it->second;
  }
};

Collected analysed(const LatticeSeries& s, const Binary64Run& run) {
  Collected c;
  TableWriter w;
  w.add(c);
  binary64_analysis(s, run, w);
  return c;
}

// Reproducible from its seed. Each cell draws twice, first for its value and then for its absence,
// whatever the share, so series of the same size and seed agree wherever both are present. A share
// of 0 leaves nothing missing, since no draw is below 0.
LatticeSeries random_series(int rows, int columns, int times, double missing_share,
                            unsigned seed) {
  LatticeSeries s(rows, columns, times);
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int t = 1; t <= times; ++t)
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= columns; ++c) {
        // A smooth part, so that the coefficients are far from 0.
        const double v = 50.0 + 10.0 * std::sin(0.4 * r + 0.3 * c + 0.2 * t) + 5.0 * u(g);
        if (u(g) < missing_share) {
          s.set_missing(t, r, c);
        } else {
          s.set_value(t, r, c, v);
        }
      }
  return s;
}

// ---- The plain reference.

struct Reference {
  // Both members are references, so the series and the design must outlive this object.
  const LatticeSeries& s;
  const LatticeDesign& d;

  // Multiplies the strengths of the barriers crossed between two columns, the same in either
  // direction: from column 4 to 6 it takes entries 4 and 5, which in design_of are 0.5 and 1.25,
  // giving 0.625. A single 0 on the way makes the product 0.
  double barrier(int a, int b) const {
    if (!d.barrier || a == b) return 1.0;
    double total = 1.0;
    for (int k = std::min(a, b); k <= std::max(a, b) - 1; ++k)
      total *= d.bar_strength[k];
    return total;
  }
  // The centred lag-l field of cell (r, c) at time t, or 0.
  double field(int t, int l, int r, int c, double centre) const {
    if (!s.present(t, r, c)) return 0.0;
    if (l == 0) return s.value(t, r, c) - centre;
    double sum = 0.0;
    // Counts present neighbours and not their weights: one behind a barrier of strength 0 adds
    // nothing to the sum but still enlarges the divisor.
    int n = 0;
    for_each_candidate(pattern_of(d.mask), l, r, c, [&](int q, int p) {
      if (q < 1 || q > s.rows() || p < 1 || p > s.columns() || !s.present(t, q, p)) return;
      sum += barrier(p, c) * d.weight[l] * s.value(t, q, p);
      ++n;
    });
    // The centre is subtracted after weighting and averaging. Without present neighbours the field
    // is 0, not minus the centre, so such a cell adds nothing to the products at this lag.
    return n > 0 ? sum / n - centre : 0.0;
  }
  // Needs at least one present cell at time t; otherwise the quotient is 0 / 0.
  double mean(int t) const {
    double sum = 0;
    int n = 0;
    for (int r = 1; r <= s.rows(); ++r)
      for (int c = 1; c <= s.columns(); ++c)
        if (s.present(t, r, c)) sum += s.value(t, r, c), ++n;
    return sum / n;
  }
  // Pools the cells of all times, as the analysis does without time centring, so it can differ
  // from the average of the per-time means.
  double grand_mean() const {
    double sum = 0;
    long n = 0;
    for (int t = 1; t <= s.times(); ++t)
      for (int r = 1; r <= s.rows(); ++r)
        for (int c = 1; c <= s.columns(); ++c)
          if (s.present(t, r, c)) sum += s.value(t, r, c), ++n;
    return sum / n;
  }
};

// Eliminates below the largest available pivot in each column and multiplies the pivots, flipping
// the sign at every row swap: {{0, 1}, {1, 0}} needs one swap and gives -1. The matrix is taken by
// value because elimination overwrites it.
double determinant(std::vector<std::vector<double>> a) {
  const int n = static_cast<int>(a.size());
  double det = 1.0;
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
    // The largest candidate is 0, so the whole remaining column is 0 and the matrix is singular;
    // going on would divide by 0.
    if (a[p][k] == 0.0) return 0.0;
    if (p != k) std::swap(a[p], a[k]), det = -det;
    det *= a[k][k];
    for (int i = k + 1; i < n; ++i) {
      const double m = a[i][k] / a[k][k];
      for (int j = k; j < n; ++j)
        a[i][j] -= m * a[k][j];
    }
  }
  return det;
}

// Leaves out one row and one column of a square matrix; the row count also serves as the column
// count.
std::vector<std::vector<double>> minor(const std::vector<std::vector<double>>& m, int row, int col) {
  std::vector<std::vector<double>> out;
  for (int i = 0; i < static_cast<int>(m.size()); ++i) {
    if (i == row) continue;
    std::vector<double> r;
    for (int j = 0; j < static_cast<int>(m.size()); ++j)
      if (j != col) r.push_back(m[i][j]);
    out.push_back(r);
  }
  return out;
}

// -C(0, n) / sqrt(C(0, 0) C(n, n)).
double partial(const std::vector<std::vector<double>>& rp, int n) {
  const double c00 = determinant(minor(rp, 0, 0));
  // Entry 0 is the variable with itself. The general formula would give -1 there, while this gives
  // 1 for a positive minor.
  if (n == 0) return c00 / std::fabs(c00);
  // The cofactor's sign alternates along row 0. For a 2 x 2 matrix with off-diagonal r, C(0, 1) is
  // -r and both diagonal cofactors are 1, so the partial is r itself.
  const double c0n = (n % 2 ? -1.0 : 1.0) * determinant(minor(rp, 0, n));
  return -c0n / std::sqrt(c00 * determinant(minor(rp, n, n)));
}

// Divides by diagonals read from g and not from the copy, whose diagonal entries turn into 1 as
// the loop passes them. A zero diagonal would give NaN, so each variable has to vary.
std::vector<std::vector<double>> correlations(const std::vector<std::vector<double>>& g) {
  std::vector<std::vector<double>> rp = g;
  for (std::size_t i = 0; i < g.size(); ++i)
    for (std::size_t j = 0; j < g.size(); ++j)
      rp[i][j] = g[i][j] / std::sqrt(g[i][i] * g[j][j]);
  return rp;
}

// The space-time correlation matrix of the reference.
std::vector<std::vector<double>> space_time_rp(const Reference& ref, int K, double& cells) {
  // Variable 0 is the unlagged field at the reference time; temporal lag k and spatial lag l
  // follow at (k - 1) * (L + 1) + l + 1. With K = 2 and L = 4 there are 11 variables, and k = 2, l
  // = 3 is number 9.
  const int L = ref.d.max_lag, T = ref.s.times(), dim = K * (L + 1) + 1;
  const double gm = ref.grand_mean();
  std::vector<std::vector<double>> g(dim, std::vector<double>(dim, 0.0));
  cells = 0;
  std::vector<double> v(dim);
  // Starting at K + 1 keeps s - k at 1 or more for every lag.
  for (int s = K + 1; s <= T; ++s) {
    for (int r = 1; r <= ref.s.rows(); ++r)
      for (int c = 1; c <= ref.s.columns(); ++c) {
        v[0] = ref.field(s, 0, r, c, gm);
        for (int k = 1; k <= K; ++k)
          for (int l = 0; l <= L; ++l)
            v[(k - 1) * (L + 1) + l + 1] = ref.field(s - k, l, r, c, gm);
        // Runs for missing reference cells too: their v[0] is 0, but products among the lagged
        // fields still count. Only present reference cells enter the count used for the
        // z-statistics.
        for (int i = 0; i < dim; ++i)
          for (int j = 0; j < dim; ++j)
            g[i][j] += v[i] * v[j];
        if (ref.s.present(s, r, c)) cells += 1;
      }
  }
  return correlations(g);
}

// The partials come from a factorisation of the correlation matrix, the
// reference's from determinants of its minors: the two roundings differ by up
// to the matrix's condition number times the coefficients' agreement.
constexpr double PARTIAL_FACTOR = 100.0;

// Compares all four space-time tables and the trace with the reference. The reference takes the
// series as given and centres on the grand mean, so this suits only runs without transformation,
// differencing or time centring.
void expect_space_time_agrees(const LatticeSeries& s, const Binary64Run& run, double tolerance) {
  const Collected got = analysed(s, run);
  const Reference ref{s, run.design};
  double cells = 0;
  const auto rp = space_time_rp(ref, run.max_temp_lag, cells);
  const int K = run.max_temp_lag, L = run.design.max_lag;
  double sum_r_square = 0;
  for (int k = 1; k <= K; ++k) {
    // The first temporal lag contributes 1, the reference variable's correlation with itself; each
    // later one contributes its squared coefficient at spatial lag 0.
    sum_r_square += k == 1 ? 1.0 : rp[0][(k - 1) * (L + 1) + 1] * rp[0][(k - 1) * (L + 1) + 1];
    const double sd = std::sqrt((1 + 2 * sum_r_square) / cells);
    for (int l = 0; l <= L; ++l) {
      const int n = (k - 1) * (L + 1) + l + 1;
      EXPECT_NEAR(got.at(Table::SPACE_TIME_COEFFICIENTS, Statistic::COEFFICIENT, 0, k, l),
                  rp[0][n], tolerance)
          << "k " << k << " l " << l;
      // Dividing by sd magnifies a difference in the coefficient by up to sqrt(cells / 3), about
      // 11 for 396 cells, so the z-statistic gets a wider tolerance.
      EXPECT_NEAR(got.at(Table::SPACE_TIME_Z, Statistic::Z, 0, k, l), rp[0][n] / sd,
                  tolerance * 100);
      const double p = partial(rp, n);
      EXPECT_NEAR(got.at(Table::SPACE_TIME_PARTIALS, Statistic::PARTIAL, 0, k, l), p,
                  PARTIAL_FACTOR * tolerance)
          << "k " << k << " l " << l;
      EXPECT_NEAR(got.at(Table::SPACE_TIME_PARTIALS_Z, Statistic::PARTIAL_Z, 0, k, l),
                  p * std::sqrt(cells), PARTIAL_FACTOR * tolerance * std::sqrt(cells));
    }
  }
  // K * (L + 1) + 1 is the number of variables, each with 1 on the diagonal.
  EXPECT_NEAR(got.at(Table::TRACE_CHECK, Statistic::TRACE_ACTUAL, 0, 0, -1), K * (L + 1) + 1,
              1e-12);
}

// Repeats the comparison for each time separately, with the time's own mean as centre and its own
// present count in the variances. Every time must vary, because the analysis writes no
// coefficients for a flat one and the lookups would fail.
void expect_spatial_agrees(const LatticeSeries& s, const Binary64Run& run, double tolerance) {
  const Collected got = analysed(s, run);
  const Reference ref{s, run.design};
  const int L = run.design.max_lag;
  for (int t = 1; t <= s.times(); ++t) {
    const double m = ref.mean(t);
    std::vector<std::vector<double>> g(L + 1, std::vector<double>(L + 1, 0.0));
    std::vector<double> f(L + 1);
    for (int r = 1; r <= s.rows(); ++r)
      for (int c = 1; c <= s.columns(); ++c) {
        for (int i = 0; i <= L; ++i)
          f[i] = ref.field(t, i, r, c, m);
        for (int i = 0; i <= L; ++i)
          for (int j = 0; j <= L; ++j)
            g[i][j] += f[i] * f[j];
      }
    const auto rp = correlations(g);
    const double cells = static_cast<double>(s.present_count(t));
    double sum_r_square = 0;
    for (int l = 0; l <= L; ++l) {
      // Includes the current lag, so at lag 0 the sum is already 1.
      sum_r_square += rp[0][l] * rp[0][l];
      EXPECT_NEAR(got.at(Table::SPATIAL, Statistic::COEFFICIENT, t, 0, l), rp[0][l], tolerance)
          << "time " << t << " lag " << l;
      EXPECT_NEAR(got.at(Table::SPATIAL, Statistic::Z, t, 0, l),
                  rp[0][l] / std::sqrt((1 + 2 * sum_r_square) / cells), tolerance * 100);
      EXPECT_NEAR(got.at(Table::SPATIAL_PARTIALS, Statistic::PARTIAL, t, 0, l), partial(rp, l),
                  PARTIAL_FACTOR * tolerance)
          << "time " << t << " lag " << l;
    }
  }
}

// Builds a design whose row and column counts must match the series it is used with. The strengths
// have one entry more than there are columns because they are indexed from 1.
LatticeDesign design_of(int rows, int columns, MASK_TYPE mask, int L, int scheme, bool barrier) {
  LatticeDesign d;
  d.rows = rows;
  d.columns = columns;
  d.mask = mask;
  d.max_lag = L;
  d.weight = scheme_weights(scheme, L);
  d.barrier = barrier;
  d.bar_strength.assign(static_cast<std::size_t>(columns) + 1, 1.0);
  if (barrier) {
    // The strengths repeat 0.5, 1.25, 0 from column 1 on, so the cases meet weakening,
    // strengthening and completely blocking barriers.
    for (int k = 1; k <= columns; ++k)
      d.bar_strength[k] = k % 3 == 0 ? 0.0 : (k % 3 == 1 ? 0.5 : 1.25);
  }
  return d;
}

struct Case {
  MASK_TYPE mask;
  int L;
  int scheme;
  bool barrier;
  double missing;
};

// The entries mix masks, lag orders, weight schemes, barriers and missing shares, so that a fault
// in how two of these combine can show.
const Case CASES[] = {
    {ROOK, 4, 1, false, 0.0},   {ROOK, 3, 2, true, 0.1},     {BISHOP, 3, 1, true, 0.05},
    {QUEEN, 4, 3, false, 0.1},  {SQUARE, 4, 1, false, 0.0},  {SQUARE, 5, 2, true, 0.1},
    {SQUARE, 3, 3, false, 0.2}, {BESAG, 7, 1, false, 0.05},  {BESAG, 5, 2, true, 0.0},
    {X, 5, 1, true, 0.1},       {Y, 4, 2, false, 0.05},
};

TEST(Binary64Analysis, SpaceTimeAgreesWithThePlainReferenceForEveryPattern) {
  for (const Case& c : CASES) {
    SCOPED_TRACE("mask " + std::to_string(c.mask) + " L " + std::to_string(c.L) +
                 (c.barrier ? " barriers" : "") + " missing " + std::to_string(c.missing));
    // The seed depends on the mask alone, so the two ROOK cases share their underlying values and
    // differ in which cells are missing.
    const LatticeSeries s = random_series(9, 11, 6, c.missing, 7 + c.mask);
    Binary64Run run;
    run.design = design_of(9, 11, c.mask, c.L, c.scheme, c.barrier);
    run.max_temp_lag = 2;
    expect_space_time_agrees(s, run, 1e-12);
  }
}

// Lattices whose blocks are formed in several tiles (bands of rows and runs of
// columns, each with its halo), among them a thin last band: the tiles' edges
// must not show in the sums.
TEST(Binary64Analysis, TiledBlocksAgreeWithThePlainReference) {
  const Case cases[] = {{SQUARE, 3, 2, true, 0.1}, {SQUARE, 6, 1, false, 0.0},
                        {QUEEN, 3, 3, true, 0.05}, {BESAG, 3, 2, true, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mask " + std::to_string(c.mask) + (c.barrier ? " barriers" : ""));
    const LatticeSeries st = random_series(160, 200, 4, c.missing, 3 + c.mask);
    Binary64Run run;
    run.design = design_of(160, 200, c.mask, c.L, c.scheme, c.barrier);
    run.max_temp_lag = 2;
    expect_space_time_agrees(st, run, 1e-12);
    const LatticeSeries sp = random_series(200, 150, 2, c.missing, 9 + c.mask);
    // The temporal lag stays at its default of 0, which selects the purely spatial analysis.
    Binary64Run spatial;
    spatial.design = design_of(200, 150, c.mask, c.L, c.scheme, c.barrier);
    expect_spatial_agrees(sp, spatial, 1e-12);
  }
}

TEST(Binary64Analysis, SpatialAgreesWithThePlainReferenceForEveryPattern) {
  for (const Case& c : CASES) {
    SCOPED_TRACE("mask " + std::to_string(c.mask) + " L " + std::to_string(c.L) +
                 (c.barrier ? " barriers" : "") + " missing " + std::to_string(c.missing));
    const LatticeSeries s = random_series(10, 12, 2, c.missing, 11 + c.mask);
    Binary64Run run;
    run.design = design_of(10, 12, c.mask, c.L, c.scheme, c.barrier);
    expect_spatial_agrees(s, run, 1e-12);
  }
}

// A field trial of 60 x 80 plots, 12 times, purely spatial to lag order 20.
TEST(Binary64Analysis, LargeFieldTrialAgreesWithThePlainReference) {
  const LatticeSeries s = random_series(60, 80, 12, 0.0, 3);
  Binary64Run run;
  // Order 20 gives 21 lag variables per time, a much larger matrix than in the other cases, and so
  // a harder test of the partials.
  run.design = design_of(60, 80, SQUARE, 20, 1, false);
  expect_spatial_agrees(s, run, 1e-12);
}

// Many blocks (of 65 rows on 500 columns) with barriers and missing cells:
// every thread count gives the same bits.
TEST(Binary64Analysis, ThreadCountsGiveTheSameBits) {
  const LatticeSeries s = random_series(400, 500, 3, 0.02, 5);
  // K = 1 takes the space-time path and K = 0 the purely spatial one, so both kinds of product
  // sums are checked.
  for (int K : {1, 0}) {
    Binary64Run run;
    run.design = design_of(400, 500, SQUARE, 3, 2, true);
    run.max_temp_lag = K;
    run.threads = 1;
    const Collected one = analysed(s, run);
    for (int threads : {2, 7}) {
      run.threads = threads;
      const Collected more = analysed(s, run);
      // Equal sizes, together with finding every key below, show that both runs wrote exactly the
      // same places.
      ASSERT_EQ(one.values.size(), more.values.size());
      for (const auto& [key, value] : one.values) {
        const double other = more.values.at(key);
        // Comparing bytes is stricter than comparing values: 0.0 and -0.0 count as different,
        // while a NaN matches the same NaN.
        EXPECT_EQ(std::memcmp(&value, &other, sizeof value), 0) << threads << " threads";
      }
    }
  }
}

TEST(Binary64Analysis, AspatialStatisticsAreOverPresentCells) {
  // A 2 x 2 lattice of 1, 2, 3, 4 with the 4 missing at time 2.
  LatticeSeries s(2, 2, 2);
  // Index i runs along the rows: 0 to 3 become cells (1, 1), (1, 2), (2, 1) and (2, 2), so the 4
  // is in the last corner.
  for (int t = 1; t <= 2; ++t)
    for (int i = 0; i < 4; ++i)
      s.set_value(t, i / 2 + 1, i % 2 + 1, i + 1.0);
  s.set_missing(2, 2, 2);
  Binary64Run run;
  run.design = design_of(2, 2, ROOK, 1, 1, false);
  const Collected got = analysed(s, run);
  auto at = [&](Statistic st, int t) { return got.at(Table::ASPATIAL, st, t, 0, -1); };
  EXPECT_DOUBLE_EQ(at(Statistic::MEAN, 1), 2.5);
  EXPECT_DOUBLE_EQ(at(Statistic::VARIANCE, 1), 1.25);
  EXPECT_DOUBLE_EQ(at(Statistic::VARIANCE_MEAN_RATIO, 1), 0.5);
  EXPECT_DOUBLE_EQ(at(Statistic::SUM_OF_SQUARES, 1), 30.0);
  EXPECT_DOUBLE_EQ(at(Statistic::MEAN, 2), 2.0);
  EXPECT_DOUBLE_EQ(at(Statistic::SUM_OF_SQUARES, 2), 14.0);
  // The squares 1 + 4 + 9 = 14 are divided by the 3 present cells, and the squared mean 4 is taken
  // off, leaving about 0.667.
  EXPECT_DOUBLE_EQ(at(Statistic::VARIANCE, 2), 14.0 / 3 - 4.0);
  // Pools 10 over 4 cells and 6 over 3; averaging the means 2.5 and 2 would give 2.25 instead.
  EXPECT_DOUBLE_EQ(got.at(Table::ASPATIAL, Statistic::GRAND_MEAN, 0, 0, -1), 16.0 / 7);
}

TEST(Binary64Analysis, ConstantTimeIsNotedAndTheOthersAnalysed) {
  LatticeSeries s = random_series(6, 7, 3, 0.0, 9);
  // Makes the middle time flat, so its largest and smallest values coincide, with varying times on
  // both sides of it.
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 7; ++c)
      s.set_value(2, r, c, 4.5);
  Binary64Run run;
  run.design = design_of(6, 7, QUEEN, 2, 1, false);
  const Collected got = analysed(s, run);
  EXPECT_EQ(got.no_variation_times, std::vector<int>{2});
  // A value at time 3 shows that the loop went on after noting time 2.
  EXPECT_EQ(got.values.count({Table::SPATIAL, Statistic::COEFFICIENT, 3, 0, 1}), 1u);
}

}  // namespace
}  // namespace varnock
