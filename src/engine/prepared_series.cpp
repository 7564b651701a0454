/*
 * Prepares a series for the engine by transforming its values one by one, or by differencing it in
 * time, in space or in both. Each step reads its input and returns a new series, with missing
 * cells marked rather than filled. Spatial differencing subtracts from a cell the weighted mean of
 * its present lag-1 neighbours, which it takes from the neighbour sums of a design cut down to one
 * lag.
 */
#include "engine/prepared_series.h"

#include <cmath>
#include <vector>

#include "engine/neighbour_rings.h"

namespace varnock {

double transformed64(TRANSFORM_TYPE transform, double asymptote, double x) {
  // Each formula is evaluated in long double and rounded to double on return.
  const long double X = x, A = asymptote;
  switch (transform) {
    case TRANSFORM_TYPE::NONE:
      return x;
    case TRANSFORM_TYPE::LOGIT:
      // The added halves keep the logarithm finite at both ends of 0 .. A: with A = 10, x = 10
      // gives log(10.5 / 0.5) and x = 0 gives log(0.5 / 10.5).
      return static_cast<double>(std::log((X + 0.5L) / ((A - X) + 0.5L)));
    case TRANSFORM_TYPE::MONO:
      return static_cast<double>(std::log(1.0L / ((A - X) + 0.5L)));
    case TRANSFORM_TYPE::ARC_SINE: {
      // The first four terms of the arcsine series of s, s stored first.
      const long double s = static_cast<double>(std::sqrt(X / A));
      const long double s2 = s * s, s3 = s2 * s, s5 = s3 * s2, s7 = s5 * s2;
      return static_cast<double>(s + s3 / 6.0L + 3.0L * s5 / 40.0L + 15.0L * s7 / 336.0L);
    }
    case TRANSFORM_TYPE::N_LOG:
      return static_cast<double>(std::log(X + 1.0L));
    case TRANSFORM_TYPE::SQUARED:
      return static_cast<double>(X * X);
    case TRANSFORM_TYPE::SQUARE_ROOT:
      return static_cast<double>(std::sqrt(X));
  }
  return x;
}

LatticeSeries transformed_series(const LatticeSeries& in, TRANSFORM_TYPE transform,
                                 double asymptote) {
  LatticeSeries out(in.rows(), in.columns(), in.times());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in.present_at(i)) {
      out.set_value_at(i, transformed64(transform, asymptote, in.value_at(i)));
    } else {
      out.set_missing_at(i);
    }
  }
  return out;
}

namespace {

// m(t) of every cell of one time and whether it has a present lag-1 neighbour.
void lag1_means(const LatticeSeries& in, const LatticeDesign& design, const NeighbourRings& rings,
                int t, std::vector<double>& mean, std::vector<bool>& has) {
  const std::size_t n = in.cells_per_time();
  std::vector<double> v(n), p(n), sums(n), counts(n), work;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = (static_cast<std::size_t>(t) - 1) * n + i;
    const bool present = in.present_at(at);
    // A missing cell enters both arrays as 0, so it adds nothing to its neighbours' sums or
    // counts.
    v[i] = present ? in.value_at(at) : 0.0;
    p[i] = present ? 1.0 : 0.0;
  }
  const RowWindow values{v.data(), 0, in.rows()}, presence{p.data(), 0, in.rows()};
  rings.sums(values, 0, in.rows(), true, sums.data(), work);
  // Unweighted, so barrier factors shrink or grow the sum above but never the count: the mean
  // divides by the number of present neighbours.
  rings.sums(presence, 0, in.rows(), false, counts.data(), work);
  mean.resize(n);
  has.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    has[i] = counts[i] > 0.0;
    // With weight 1, no barriers and present neighbours 2 and 4, this is 6 / 2 = 3; the test on
    // the count also prevents 0 / 0.
    mean[i] = has[i] ? design.weight[1] * sums[i] / counts[i] : 0.0;
  }
}

}  // namespace

LatticeDesign lag1_design(const LatticeDesign& design) {
  LatticeDesign lag1 = design;
  // The sums fill one block of cells per lag, so a single lag matches the buffers of one time's
  // size in lag1_means.
  lag1.max_lag = 1;
  lag1.weight.resize(2);
  return lag1;
}

LatticeSeries differenced_series(const LatticeSeries& in, const LatticeDesign& design,
                                 bool temporal, bool spatial) {
  // A temporal difference needs a following time, so the last time has no result of its own.
  const int T = temporal ? in.times() - 1 : in.times();
  const std::size_t n = in.cells_per_time();
  LatticeSeries out(in.rows(), in.columns(), T);
  const LatticeDesign lag1 = lag1_design(design);
  const NeighbourRings rings(lag1);
  std::vector<double> m_now, m_next;
  std::vector<bool> has_now, has_next;
  for (int t = 1; t <= T; ++t) {
    if (spatial) {
      lag1_means(in, lag1, rings, t, m_now, has_now);
      if (temporal) lag1_means(in, lag1, rings, t + 1, m_next, has_next);
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t now = (static_cast<std::size_t>(t) - 1) * n + i;
      // Past the end for the last time when there is no temporal differencing, hence read only
      // under `temporal`.
      const std::size_t next = now + n;
      const std::size_t at = now;
      bool ok = in.present_at(now) && (!temporal || in.present_at(next));
      if (spatial) ok = ok && has_now[i] && (!temporal || has_next[i]);
      if (!ok) {
        out.set_missing_at(at);
        continue;
      }
      double d;
      if (temporal && spatial) {
        // The spatial difference at the next time minus the one now: values 5 then 9 with means 4
        // then 6 give (4 - 6) + 4 = 2, which is (9 - 6) - (5 - 4).
        d = ((in.value_at(next) - in.value_at(now)) - m_next[i]) + m_now[i];
      } else if (temporal) {
        d = in.value_at(next) - in.value_at(now);
      } else {
        d = in.value_at(now) - m_now[i];
      }
      out.set_value_at(at, d);
    }
  }
  return out;
}

}  // namespace varnock
