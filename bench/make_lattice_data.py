#!/usr/bin/python3
"""Writes a synthetic data matrix file for timing whole runs of any size: a
smooth wave over the lattice that drifts from time to time, plus uniform
noise, three decimals; seeded, so the file is the same on every machine.

  bench/make_lattice_data.py ROWS COLUMNS TIMES [SEED] > FILE

Times one after another, each a block of ROWS lines of COLUMNS values.
"""
import sys

import numpy as np


def main():
    rows, columns, times = (int(a) for a in sys.argv[1:4])
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 11
    rng = np.random.default_rng(seed)
    r = np.arange(1, rows + 1)[:, None]
    c = np.arange(1, columns + 1)[None, :]
    out = sys.stdout
    for t in range(1, times + 1):
        x = 50.0 + 10.0 * np.sin(0.01 * r + 0.013 * c + 0.2 * t)
        x = x + rng.uniform(0.0, 4.0, size=(rows, columns))
        np.savetxt(out, x, fmt="%.3f")


if __name__ == "__main__":
    main()
