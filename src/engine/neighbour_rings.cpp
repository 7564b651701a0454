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
                          std::vector<double>& work, int c0, int c1, const double* affine) const {
  assert(w.first_row <= std::max(a - halo_, 0) && w.end_row >= std::min(b + halo_, rows_));
  if (c1 < 0) c1 = columns_;
  assert(0 <= c0 && c0 <= c1 && c1 <= columns_);
  if (L_ == 0) return;
  if (ring_ && !(weighted && barrier_)) {
    plain_ring_sums(w, a, b, c0, c1, out, work, affine);
    return;
  }
  if (ring_) {
    barrier_ring_sums(w, a, b, c0, c1, out, work);
  } else {
    offset_sums(w, a, b, c0, c1, weighted, out, work);
  }
  if (affine == nullptr) return;
  const std::size_t n = static_cast<std::size_t>(b - a) * (c1 - c0);
  for (int l = 1; l <= L_; ++l) {
    const double scale = affine[2 * (l - 1)], shift = affine[2 * (l - 1) + 1];
    double* o = out + (l - 1) * n;
    for (std::size_t i = 0; i < n; ++i)
      o[i] = scale * o[i] + shift;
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

// The ring at lag l of plain sums (no barrier factors: no barriers, or the
// unweighted sums that count neighbours): the rows r - l and r + l over the
// columns c - l .. c + l, and the columns c - l and c + l over the rows
// r - l + 1 .. r + l - 1, cut to the lattice, from row and column prefix sums.
// The prefix sums run L columns beyond the lattice on each side (row sums 0 to
// the left and the row's total to the right, column sums 0 on both sides), so
// that one formula without tests serves every cell, the edges' too; a
// column piece outside the lattice adds 0.
void NeighbourRings::plain_ring_sums(const RowWindow& w, int a, int b, int c0, int c1,
                                     double* out, std::vector<double>& work,
                                     const double* affine) const {
  const int C = columns_, R = rows_, m = c1 - c0, P = L_;
  const int wr = w.end_row - w.first_row;
  const std::size_t n = static_cast<std::size_t>(b - a) * m;
  // pc(q)[c], c = -P .. C + P - 1: the sum of column c over the window's rows
  // before q, q = 0 .. wr; pr(q)[c], c = -P .. C + P: the sum of columns
  // 0 .. c - 1 of the window's row q, and the row pr(wr) of zeros for the rows
  // outside the lattice.
  const std::size_t cs = static_cast<std::size_t>(C) + 2 * P, rs = cs + 1;
  work.resize(static_cast<std::size_t>(wr + 1) * (cs + rs));
  double* Pc = work.data();
  double* Pr = Pc + static_cast<std::size_t>(wr + 1) * cs;
  auto pc = [&](int q) { return Pc + static_cast<std::size_t>(q) * cs + P; };
  auto pr = [&](int q) { return Pr + static_cast<std::size_t>(q) * rs + P; };
  std::fill(Pc, Pc + cs, 0.0);
  for (int q = 0; q < wr; ++q) {
    const double* v = w.v + static_cast<std::size_t>(q) * C;
    const double* above = pc(q);
    double* here = pc(q + 1);
    std::fill(here - P, here, 0.0);
    for (int c = 0; c < C; ++c)
      here[c] = above[c] + v[c];
    std::fill(here + C, here + C + P, 0.0);
  }
  // Eight rows side by side, so that their running sums overlap.
  for (int q0 = 0; q0 < wr; q0 += 8) {
    const int rows = std::min(8, wr - q0);
    const double* v[8];
    double* p[8];
    for (int i = 0; i < 8; ++i) {
      const int q = q0 + std::min(i, rows - 1);
      v[i] = w.v + static_cast<std::size_t>(q) * C;
      p[i] = pr(q);
    }
    if (rows == 8) {
      double s[8] = {};
      for (int c = 0; c < C; ++c)
        for (int i = 0; i < 8; ++i)
          p[i][c + 1] = s[i] += v[i][c];
    } else {
      for (int i = 0; i < rows; ++i) {
        double sum = 0.0;
        for (int c = 0; c < C; ++c)
          p[i][c + 1] = sum += v[i][c];
      }
    }
    for (int i = 0; i < rows; ++i) {
      std::fill(p[i] - P, p[i] + 1, 0.0);
      std::fill(p[i] + C + 1, p[i] + C + 1 + P, p[i][C]);
    }
  }
  std::fill(pr(wr) - P, pr(wr) + C + 1 + P, 0.0);
  const double* zeros = pr(wr);
  for (int l = 1; l <= L_; ++l) {
    double* o = out + (l - 1) * n;
    for (int r = a; r < b; ++r) {
      double* s = o + static_cast<std::size_t>(r - a) * m - c0;
      const double* top = r - l >= 0 ? pr(r - l - w.first_row) : zeros;
      const double* bottom = r + l < R ? pr(r + l - w.first_row) : zeros;
      // The column pieces over rows r - l + 1 .. r + l - 1 (cut to the lattice).
      const double* lo = pc(std::max(r - l + 1, 0) - w.first_row);
      const double* hi = pc(std::min(r + l - 1, R - 1) - w.first_row + 1);
      if (affine == nullptr) {
        for (int c = c0; c < c1; ++c) {
          s[c] = (top[c + l + 1] - top[c - l]) + (bottom[c + l + 1] - bottom[c - l]) +
                 (hi[c + l] - lo[c + l]) + (hi[c - l] - lo[c - l]);
        }
        continue;
      }
      const double scale = affine[2 * (l - 1)], shift = affine[2 * (l - 1) + 1];
      for (int c = c0; c < c1; ++c) {
        const double sum = (top[c + l + 1] - top[c - l]) + (bottom[c + l + 1] - bottom[c - l]) +
                           (hi[c + l] - lo[c + l]) + (hi[c - l] - lo[c - l]);
        s[c] = scale * sum + shift;
      }
    }
  }
}

// The ring at lag l with barriers (weighted sums), the same pieces: the column
// pieces from column prefix sums times the one factor of their column, the row
// pieces from the sums to the left and to the right of the centre column, each
// grown by one factored cell a lag. Unweighted sums take the plain rings.
void NeighbourRings::barrier_ring_sums(const RowWindow& w, int a, int b, int c0, int c1,
                                       double* out, std::vector<double>& work) const {
  const int C = columns_, R = rows_, m = c1 - c0;
  const int wr = w.end_row - w.first_row;
  const std::size_t n = static_cast<std::size_t>(b - a) * m;
  const std::size_t wc = static_cast<std::size_t>(wr) * C;
  // Column prefix sums: Pc[(q + 1) * C + c] = sum of rows first_row .. q.
  const std::size_t pc_size = static_cast<std::size_t>(wr + 1) * C;
  const std::size_t pr_size = 2 * wc + 4 * static_cast<std::size_t>(C);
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
  // The column pieces.
  auto column_piece = [&](int r, int l, int col) {
    const int r0 = std::max(r - l + 1, 0) - w.first_row;
    const int r1 = std::min(r + l - 1, R - 1) - w.first_row + 1;
    return Pc[static_cast<std::size_t>(r1) * C + col] - Pc[static_cast<std::size_t>(r0) * C + col];
  };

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
