// Calibration of the permutation tests and of the tables' z-statistics: a
// seeded simulation of data without the dependence each test looks for, and
// the share of p-values at or below 0.05 (a calibrated test gives 5 %).
//
//   build/calibrate_nulls [--sets N] [--permutations N] [--threads T]
//
// Lattice 10 x 10, 8 times, rook pattern, binary weights, spatial lag order 3,
// temporal lag order 2 (the space-time analysis) or 0 (the purely spatial one
// at every time). Data sets, each from its own seed (1 .. N):
//   iid      independent normal values
//   trend    iid plus a trend in the time means (0.5 per time)
//   ar1      each cell's series an AR(1) in time (phi 0.8), cells independent
//   spatial  each time a simultaneous autoregression in space (rho 0.7, rook
//            neighbour means), times independent
//   both     an AR(1) in time (phi 0.8) of such spatial fields
// Rows: the analysis and its statistic, pooled over the lags named; columns:
// the null (and, for the space-time analysis of the trend, the centring).
// The same seeds give the same table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "inference/multiple_tests.h"
#include "inference/permutation_engine.h"
#include "inference/space_time_permutation_model.h"
#include "inference/spatial_permutation_model.h"

namespace {

using namespace varnock;

constexpr int ROWS = 10, COLUMNS = 10, CELLS = ROWS * COLUMNS, TIMES = 8, L = 3, K = 2;

using Series = std::vector<double>;  // TIMES lattices, row after row

// One spatial field of a simultaneous autoregression x = rho W x + e, W the
// rook neighbour means, by fixed-point iteration (rho < 1 and W's rows sum to
// 1, so it converges geometrically).
std::vector<double> sar_field(std::mt19937& rng, double rho) {
  std::normal_distribution<double> z(0.0, 1.0);
  std::vector<double> e(CELLS), x(CELLS, 0.0), next(CELLS);
  for (double& v : e)
    v = z(rng);
  for (int step = 0; step < 200; ++step) {
    for (int r = 0; r < ROWS; ++r) {
      for (int c = 0; c < COLUMNS; ++c) {
        double sum = 0;
        int n = 0;
        const int dr[] = {-1, 1, 0, 0}, dc[] = {0, 0, -1, 1};
        for (int i = 0; i < 4; ++i) {
          const int rr = r + dr[i], cc = c + dc[i];
          if (rr < 0 || rr >= ROWS || cc < 0 || cc >= COLUMNS) continue;
          sum += x[rr * COLUMNS + cc];
          ++n;
        }
        next[r * COLUMNS + c] = e[r * COLUMNS + c] + rho * sum / n;
      }
    }
    x.swap(next);
  }
  return x;
}

Series make_data(const std::string& kind, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> z(0.0, 1.0);
  Series x(static_cast<std::size_t>(TIMES) * CELLS);
  const double phi = 0.8;
  if (kind == "iid" || kind == "trend") {
    for (int t = 0; t < TIMES; ++t) {
      for (int c = 0; c < CELLS; ++c)
        x[t * CELLS + c] = 10.0 + z(rng) + (kind == "trend" ? 0.5 * t : 0.0);
    }
  } else if (kind == "ar1") {
    for (int c = 0; c < CELLS; ++c) {
      double v = z(rng) / std::sqrt(1 - phi * phi);
      for (int t = 0; t < TIMES; ++t) {
        if (t > 0) v = phi * v + z(rng);
        x[t * CELLS + c] = 10.0 + v;
      }
    }
  } else {
    std::vector<double> u(CELLS, 0.0);
    for (int t = 0; t < TIMES; ++t) {
      const std::vector<double> f = sar_field(rng, 0.7);
      for (int c = 0; c < CELLS; ++c) {
        u[c] =
            kind == "both" ? (t == 0 ? f[c] / std::sqrt(1 - phi * phi) : phi * u[c] + f[c]) : f[c];
        x[t * CELLS + c] = 10.0 + u[c];
      }
    }
  }
  return x;
}

NeighbourDesign design() {
  NeighbourDesign d;
  d.rows = ROWS;
  d.columns = COLUMNS;
  d.mask = ROOK;
  d.max_lag = L;
  d.weight.fill(1.0);
  d.bar_strength.fill(1.0);
  return d;
}

double mean_of(const double* x, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i)
    s += x[i];
  return s / n;
}

// Rejections and tests of one row and column of the table.
struct Share {
  long rejected = 0, tests = 0;
  void add(double p) { count(p <= 0.05); }
  void count(bool rejects) {
    rejected += rejects;
    ++tests;
  }
};

using Table = std::map<std::string, std::map<std::string, Share>>;  // row -> column -> share

EngineOptions engine(NullModel null, std::uint64_t seed, int permutations, int threads) {
  EngineOptions o;
  o.permutations = permutations;
  o.seed = seed;
  o.threads = threads;
  o.null = null;
  o.rows = ROWS;
  o.columns = COLUMNS;
  return o;
}

// The tables' z of the purely spatial analysis: r_l / sqrt((1 + 2 (1 + r_1^2 +
// ... + r_l^2)) / CELLS), and partial sqrt(CELLS).
void spatial_set(const Series& x, std::uint32_t seed, int permutations, int threads,
                 const std::string& kind, Table& table) {
  std::vector<int> times;
  std::vector<double> means;
  for (int t = 1; t <= TIMES; ++t) {
    times.push_back(t);
    means.push_back(mean_of(&x[(t - 1) * CELLS], CELLS));
  }
  const SpatialPermutationModel model(design(), times, means);
  for (NullModel null : {NullModel::CELLS, NullModel::TOROIDAL}) {
    const PermutationResult r =
        run_permutations(model, x, engine(null, seed, permutations, threads));
    for (int j = 0; j < TIMES; ++j) {
      std::vector<int> tested;
      double squares = 1.0;
      for (int l = 1; l <= L; ++l) {
        const ValueSummary& c = r.summaries[model.coefficient_index(j, l)];
        const ValueSummary& q = r.summaries[model.partial_index(j, l)];
        table[kind + " | spatial coefficient, lags 1-3"][null_name(null)].add(c.p_sim);
        table[kind + " | spatial partial, lags 1-3"][null_name(null)].add(q.p_sim);
        tested.push_back(model.coefficient_index(j, l));
        if (null == NullModel::CELLS) {
          squares += c.observed * c.observed;
          const double z = c.observed / std::sqrt((1 + 2 * squares) / CELLS);
          table[kind + " | spatial coefficient, lags 1-3"]["tables' z"].count(std::fabs(z) > 1.96);
          const double zp = q.observed * std::sqrt(static_cast<double>(CELLS));
          table[kind + " | spatial partial, lags 1-3"]["tables' z"].count(std::fabs(zp) > 1.96);
        }
      }
      double p = 1;
      if (global_p_value(r, tested, p))
        table[kind + " | spatial global test, per time"][null_name(null)].add(p);
    }
  }
}

// The tables' z of the space-time analysis: r(k, l) / sqrt((1 + 2 S(k)) /
// ((T - K) CELLS)), S(1) = 1, S(k) = S(k - 1) + r(k, 0)^2; partial sqrt((T -
// K) CELLS).
void space_time_set(const Series& x, std::uint32_t seed, int permutations, int threads,
                    const std::string& kind, Table& table) {
  for (bool time_centring : {false, true}) {
    if (time_centring && kind != "trend") continue;
    std::vector<double> centres;
    const double grand = mean_of(x.data(), TIMES * CELLS);
    for (int t = 1; t <= TIMES; ++t)
      centres.push_back(time_centring ? mean_of(&x[(t - 1) * CELLS], CELLS) : grand);
    const SpaceTimePermutationModel model(design(), TIMES, K, centres);
    for (NullModel null : {NullModel::CELLS, NullModel::SERIES, NullModel::TOROIDAL}) {
      const std::string column =
          std::string(null_name(null)) + (time_centring ? ", centre time" : "");
      const PermutationResult r =
          run_permutations(model, x, engine(null, seed, permutations, threads));
      std::vector<int> tested;
      double s = 1.0;
      for (int k = 1; k <= K; ++k) {
        if (k >= 2) s += std::pow(r.summaries[model.coefficient_index(k, 0)].observed, 2);
        for (int l = 0; l <= L; ++l) {
          const ValueSummary& c = r.summaries[model.coefficient_index(k, l)];
          const ValueSummary& q = r.summaries[model.partial_index(k, l)];
          const std::string lags = l == 0 ? "spatial lag 0" : "spatial lags 1-3";
          if (l > 0 || null != NullModel::SERIES) {
            table[kind + " | space-time coefficient, " + lags][column].add(c.p_sim);
            table[kind + " | space-time partial, " + lags][column].add(q.p_sim);
          }
          if (l > 0 || null != NullModel::SERIES) tested.push_back(model.coefficient_index(k, l));
          if (null == NullModel::CELLS && !time_centring) {
            const double z = c.observed / std::sqrt((1 + 2 * s) / ((TIMES - K) * CELLS));
            table[kind + " | space-time coefficient, " + lags]["tables' z"].count(std::fabs(z) >
                                                                                  1.96);
            const double zp = q.observed * std::sqrt(static_cast<double>((TIMES - K) * CELLS));
            table[kind + " | space-time partial, " + lags]["tables' z"].count(std::fabs(zp) > 1.96);
          }
        }
      }
      double p = 1;
      if (global_p_value(r, tested, p))
        table[kind + " | space-time global test (coefficients)"][column].add(p);
    }
  }
}

int value_of(int argc, char** argv, const char* option, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], option) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int sets = value_of(argc, argv, "--sets", 400);
  const int permutations = value_of(argc, argv, "--permutations", 199);
  const int threads = value_of(argc, argv, "--threads", available_cores());
  Table table;
  const char* kinds[] = {"iid", "trend", "ar1", "spatial", "both"};
  for (const char* kind : kinds) {
    for (int s = 1; s <= sets; ++s) {
      const auto seed = static_cast<std::uint32_t>(s);
      const Series x = make_data(kind, seed * 7919u + static_cast<std::uint32_t>(kind[0]));
      spatial_set(x, seed, permutations, threads, kind, table);
      space_time_set(x, seed, permutations, threads, kind, table);
    }
  }
  const std::vector<std::string> columns = {"cells",
                                            "series",
                                            "toroidal",
                                            "cells, centre time",
                                            "series, centre time",
                                            "toroidal, centre time",
                                            "tables' z"};
  std::printf(
      "%d data sets per kind, %d permutations; share of p <= 0.05 (tables' z: |z| > 1.96)\n\n",
      sets, permutations);
  std::printf("| data | analysis and statistic |");
  for (const std::string& c : columns)
    std::printf(" %s |", c.c_str());
  std::printf("\n|---|---|");
  for (std::size_t i = 0; i < columns.size(); ++i)
    std::printf("---|");
  std::printf("\n");
  for (const char* kind : kinds) {
    for (const auto& [row, cells] : table) {
      if (row.rfind(std::string(kind) + " |", 0) != 0) continue;
      std::printf("| %s | %s |", kind, row.substr(std::strlen(kind) + 3).c_str());
      for (const std::string& c : columns) {
        const auto at = cells.find(c);
        if (at == cells.end() || at->second.tests == 0) {
          std::printf(" |");
        } else {
          std::printf(" %.3f |", static_cast<double>(at->second.rejected) / at->second.tests);
        }
      }
      std::printf("\n");
    }
  }
  return 0;
}
