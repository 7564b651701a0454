#!/usr/bin/python3
"""The space-time coefficients of a data matrix file, vectorised with numpy,
for a comparison of speed with `varnock run` on the same file.

The square pattern, binary weights, no barriers, no transformation: the
lag-l field of a time is the mean of the cells of the ring at Chebyshev
distance l (cut to the lattice) minus the grand mean, formed from a
summed-area table; every coefficient of temporal lag k <= K and spatial lag
l <= L is the correlation of the time-s values with the lag-l fields of time
s - k over the reference times s = K + 1 .. T. Partials from the inverse of
the correlation matrix.

  bench/numpy_coefficients.py FILE ROWS COLUMNS TIMES [L [K]]

prints the seconds taken (reading excluded and included) and the
coefficients of temporal lag 1.
"""
import sys
import time

import numpy as np


def ring_fields(x, L, centre):
    R, C = x.shape
    fields = np.empty((L + 1, R * C))
    fields[0] = (x - centre).ravel()
    ones = np.ones_like(x)
    P = np.zeros((R + 1, C + 1))
    Q = np.zeros((R + 1, C + 1))
    P[1:, 1:] = (x - centre).cumsum(0).cumsum(1)
    Q[1:, 1:] = ones.cumsum(0).cumsum(1)
    r = np.arange(R)[:, None]
    c = np.arange(C)[None, :]

    def square(T, h):
        r0, r1 = np.maximum(r - h, 0), np.minimum(r + h, R - 1) + 1
        c0, c1 = np.maximum(c - h, 0), np.minimum(c + h, C - 1) + 1
        return T[r1, c1] - T[r0, c1] - T[r1, c0] + T[r0, c0]

    inner_s, inner_n = square(P, 0), square(Q, 0)
    for l in range(1, L + 1):
        s, n = square(P, l), square(Q, l)
        ring_s, ring_n = s - inner_s, n - inner_n
        with np.errstate(invalid="ignore", divide="ignore"):
            f = np.where(ring_n > 0, ring_s / ring_n, 0.0)
        fields[l] = f.ravel()
        inner_s, inner_n = s, n
    return fields


def main():
    path = sys.argv[1]
    R, C, T = (int(a) for a in sys.argv[2:5])
    L = int(sys.argv[5]) if len(sys.argv) > 5 else 10
    K = int(sys.argv[6]) if len(sys.argv) > 6 else 5
    start = time.perf_counter()
    data = np.fromfile(path, sep=" ").reshape(T, R, C)
    read = time.perf_counter()
    centre = data.mean()
    fields = [ring_fields(data[t], L, centre) for t in range(T)]
    # Each time's fields with those of the K times before it, once (the
    # structure the program uses too), then the sums of the lag variables
    # (k, l) over the reference times assembled from them.
    lags = L + 1
    dim = K * lags + 1
    block = {}
    for t in range(T):
        for d in range(0, min(K, t) + 1):
            block[t, d] = fields[t] @ fields[t - d].T
    index = [(0, 0)] + [(k, l) for k in range(1, K + 1) for l in range(lags)]
    gram = np.zeros((dim, dim))
    for a, (k1, l1) in enumerate(index):
        for b, (k2, l2) in enumerate(index):
            if k2 < k1:
                continue
            gram[a, b] = sum(block[s - k1, k2 - k1][l1, l2] for s in range(K, T))
            gram[b, a] = gram[a, b]
    d = np.sqrt(np.diag(gram))
    rp = gram / np.outer(d, d)
    P = np.linalg.inv(rp)
    partials = -P[0] / np.sqrt(P[0, 0] * np.diag(P))
    done = time.perf_counter()
    print("numpy: %.3f s analysis, %.3f s with reading" % (done - read, done - start))
    print("temporal lag 1:", " ".join("%.6f" % v for v in rp[0, 1:L + 2]))
    print("partials, temporal lag 1:", " ".join("%.6f" % v for v in partials[1:L + 2]))


if __name__ == "__main__":
    main()
