#include "engine/neighbour_rings.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace varnock {
namespace {

NeighbourInputs inputs_of(const LatticeDesign& d) {
  NeighbourInputs in;
  in.mask = d.mask;
  in.rows = d.rows;
  in.columns = d.columns;
  in.weight.assign(d.weight.begin(), d.weight.end());
  in.barrier = d.barrier;
  in.bar_strength.assign(d.bar_strength.begin(), d.bar_strength.end());
  return in;
}

}  // namespace

NeighbourRings::NeighbourRings(const LatticeDesign& d)
    : table_(inputs_of(d)),
      rows_(d.rows),
      columns_(d.columns),
      L_(d.max_lag),
      halo_(std::min(table_.max_row_offset(), std::max(d.rows - 1, 0))),
      ring_(table_.pattern().shape == Shape::RING),
      barrier_(d.barrier) {
  strength_.assign(static_cast<std::size_t>(columns_), 1.0);
  if (barrier_) {
    for (int j = 0; j + 1 < columns_; ++j)
      strength_[j] = d.bar_strength[static_cast<std::size_t>(j) + 1];
  }
}

void NeighbourRings::factors(int dc, double* f) const {
  const int C = columns_;
  for (int c = 0; c < C; ++c) {
    const int q = c + dc;
    f[c] = q < 0 || q >= C ? 1.0 : table_.barrier_product<double>(q + 1, c + 1);
  }
}

void NeighbourRings::sums(const RowWindow& w, int a, int b, bool weighted, double* out,
                          std::vector<double>& work, int c0, int c1) const {
  assert(w.first_row <= std::max(a - halo_, 0) && w.end_row >= std::min(b + halo_, rows_));
  if (c1 < 0) c1 = columns_;
  assert(0 <= c0 && c0 <= c1 && c1 <= columns_);
  if (L_ == 0) return;
  if (ring_) {
    ring_sums(w, a, b, c0, c1, weighted, out, work);
  } else {
    offset_sums(w, a, b, c0, c1, weighted, out, work);
  }
}

// Each candidate in turn, over the whole block at once: the sums of every cell
// are formed in the visiting order of its candidates.
void NeighbourRings::offset_sums(const RowWindow& w, int a, int b, int c0, int c1, bool weighted,
                                 double* out, std::vector<double>& work) const {
  const int C = columns_, m = c1 - c0;
  const std::size_t n = static_cast<std::size_t>(b - a) * m;
  work.resize(static_cast<std::size_t>(C));
  double* f = work.data();
  for (int l = 1; l <= L_; ++l) {
    double* o = out + (l - 1) * n;
    std::fill(o, o + n, 0.0);
    for (const Offset& offset : table_.offsets(l)) {
      const int dr = offset.row, dc = offset.col;
      const int c_first = std::max(c0, -dc), c_end = std::min(c1, C - dc);
      if (c_first >= c_end) continue;
      const bool factored = weighted && barrier_ && dc != 0;
      if (factored) factors(dc, f);
      for (int r = a; r < b; ++r) {
        const int q = r + dr;
        if (q < 0 || q >= rows_) continue;
        const double* v = w.v + static_cast<std::size_t>(q - w.first_row) * C + dc;
        double* s = o + static_cast<std::size_t>(r - a) * m - c0;
        if (factored) {
          for (int c = c_first; c < c_end; ++c)
            s[c] += f[c] * v[c];
        } else {
          for (int c = c_first; c < c_end; ++c)
            s[c] += v[c];
        }
      }
    }
  }
}

// The ring at lag l: the rows r - l and r + l over the columns c - l .. c + l,
// and the columns c - l and c + l over the rows r - l + 1 .. r + l - 1, each cut
// to the lattice. The column pieces come from column prefix sums times the one
// factor of their column; the row pieces from row prefix sums without
// barriers, and with barriers from the sums to the left and to the right of the
// centre column, each grown by one factored cell a lag.
void NeighbourRings::ring_sums(const RowWindow& w, int a, int b, int c0, int c1, bool weighted,
                               double* out, std::vector<double>& work) const {
  const int C = columns_, R = rows_, m = c1 - c0;
  const int wr = w.end_row - w.first_row;
  const std::size_t n = static_cast<std::size_t>(b - a) * m;
  const bool factored = weighted && barrier_;
  const std::size_t wc = static_cast<std::size_t>(wr) * C;
  // Column prefix sums: Pc[(q + 1) * C + c] = sum of rows first_row .. q.
  const std::size_t pc_size = static_cast<std::size_t>(wr + 1) * C;
  const std::size_t pr_size = factored ? 2 * wc + 4 * static_cast<std::size_t>(C)
                                       : static_cast<std::size_t>(wr + 1) * (C + 1);
  work.resize(pc_size + pr_size);
  double* Pc = work.data();
  double* rest = Pc + pc_size;
  std::fill(Pc, Pc + C, 0.0);
  for (int q = 0; q < wr; ++q) {
    const double* v = w.v + static_cast<std::size_t>(q) * C;
    const double* above = Pc + static_cast<std::size_t>(q) * C;
    double* here = Pc + static_cast<std::size_t>(q + 1) * C;
    for (int c = 0; c < C; ++c)
      here[c] = above[c] + v[c];
  }
  // The barrier case's column pieces.
  auto column_piece = [&](int r, int l, int col) {
    const int r0 = std::max(r - l + 1, 0) - w.first_row;
    const int r1 = std::min(r + l - 1, R - 1) - w.first_row + 1;
    return Pc[static_cast<std::size_t>(r1) * C + col] - Pc[static_cast<std::size_t>(r0) * C + col];
  };

  if (!factored) {
    // Row prefix sums: Pr[q * (C + 1) + c] = sum of columns 0 .. c - 1 of row q;
    // a last row of zeros stands for the rows outside the lattice.
    // Four rows side by side, so that their running sums overlap.
    double* Pr = rest;
    for (int q0 = 0; q0 < wr; q0 += 4) {
      const int rows = std::min(4, wr - q0);
      const double* v[4];
      double* p[4];
      for (int i = 0; i < 4; ++i) {
        const int q = q0 + std::min(i, rows - 1);
        v[i] = w.v + static_cast<std::size_t>(q) * C;
        p[i] = Pr + static_cast<std::size_t>(q) * (C + 1);
      }
      if (rows == 4) {
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        p[0][0] = p[1][0] = p[2][0] = p[3][0] = 0.0;
        for (int c = 0; c < C; ++c) {
          p[0][c + 1] = s0 += v[0][c];
          p[1][c + 1] = s1 += v[1][c];
          p[2][c + 1] = s2 += v[2][c];
          p[3][c + 1] = s3 += v[3][c];
        }
        continue;
      }
      for (int i = 0; i < rows; ++i) {
        p[i][0] = 0.0;
        for (int c = 0; c < C; ++c)
          p[i][c + 1] = p[i][c] + v[i][c];
      }
    }
    const double* zeros = Pr + static_cast<std::size_t>(wr) * (C + 1);
    std::fill(Pr + static_cast<std::size_t>(wr) * (C + 1),
              Pr + static_cast<std::size_t>(wr + 1) * (C + 1), 0.0);
    for (int l = 1; l <= L_; ++l) {
      double* o = out + (l - 1) * n;
      for (int r = a; r < b; ++r) {
        double* s = o + static_cast<std::size_t>(r - a) * m - c0;
        const double* top =
            r - l >= 0 ? Pr + static_cast<std::size_t>(r - l - w.first_row) * (C + 1) : zeros;
        const double* bottom =
            r + l < R ? Pr + static_cast<std::size_t>(r + l - w.first_row) * (C + 1) : zeros;
        // The column pieces over rows r - l + 1 .. r + l - 1 (cut to the lattice).
        const double* lo = Pc + static_cast<std::size_t>(std::max(r - l + 1, 0) - w.first_row) * C;
        const double* hi =
            Pc + static_cast<std::size_t>(std::min(r + l - 1, R - 1) - w.first_row + 1) * C;
        auto edge = [&](int c) {
          const int c0 = std::max(c - l, 0), c1 = std::min(c + l, C - 1) + 1;
          double sum = (top[c1] - top[c0]) + (bottom[c1] - bottom[c0]);
          if (c + l < C) sum += hi[c + l] - lo[c + l];
          if (c - l >= 0) sum += hi[c - l] - lo[c - l];
          s[c] = sum;
        };
        const int inner_first = std::clamp(l, c0, c1);
        const int inner_end = std::clamp(C - l, inner_first, c1);
        for (int c = c0; c < inner_first; ++c)
          edge(c);
        // The cells whose ring lies wholly within the columns: no test.
        for (int c = inner_first; c < inner_end; ++c) {
          s[c] = (top[c + l + 1] - top[c - l]) + (bottom[c + l + 1] - bottom[c - l]) +
                 (hi[c + l] - lo[c + l]) + (hi[c - l] - lo[c - l]);
        }
        for (int c = inner_end; c < c1; ++c)
          edge(c);
      }
    }
    return;
  }

  // With barriers: right[q][c] = sum over d = 1 .. l of B(c, c + d) v(q, c + d),
  // left likewise; to_right[c] = B(c, c + l), to_left[c] = B(c, c - l).
  double* right = rest;
  double* left = right + wc;
  double* to_right = left + wc;
  double* to_left = to_right + C;
  std::fill(right, right + 2 * wc, 0.0);
  std::fill(to_right, to_right + 2 * C, 1.0);
  for (int l = 1; l <= L_; ++l) {
    for (int c = 0; c < C; ++c) {
      if (c + l < C) to_right[c] = to_right[c] * strength_[c + l - 1];
      if (c - l >= 0) to_left[c] = to_left[c] * strength_[c - l];
    }
    for (int q = 0; q < wr; ++q) {
      const double* v = w.v + static_cast<std::size_t>(q) * C;
      double* rq = right + static_cast<std::size_t>(q) * C;
      double* lq = left + static_cast<std::size_t>(q) * C;
      for (int c = 0; c + l < C; ++c)
        rq[c] += to_right[c] * v[c + l];
      for (int c = l; c < C; ++c)
        lq[c] += to_left[c] * v[c - l];
    }
    double* o = out + (l - 1) * n;
    for (int r = a; r < b; ++r) {
      double* s = o + static_cast<std::size_t>(r - a) * m - c0;
      for (int c = c0; c < c1; ++c) {
        double sum = 0.0;
        for (const int q : {r - l, r + l}) {
          if (q < 0 || q >= R) continue;
          const std::size_t at = static_cast<std::size_t>(q - w.first_row) * C + c;
          sum += left[at] + w.v[at] + right[at];
        }
        if (c + l < C) sum += to_right[c] * column_piece(r, l, c + l);
        if (c - l >= 0) sum += to_left[c] * column_piece(r, l, c - l);
        s[c] = sum;
      }
    }
  }
}

}  // namespace varnock
