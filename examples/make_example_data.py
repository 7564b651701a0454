#!/usr/bin/env python3
"""Writes the example data matrix file: disease severity (percent of leaf area,
0 to 80) assessed on a 15 x 5 lattice of plots at 9 sample times.

The epidemic starts from two foci and spreads to neighbouring plots from one
assessment to the next, with plot-to-plot noise; the generator is seeded so the
file is the same on every machine. Usage: make_example_data.py [output]
"""
import random
import sys

ROWS, COLUMNS, TIMES = 15, 5, 9
ASYMPTOTE = 80.0


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "severity.dat"
    rng = random.Random(19)
    severity = [[0.0] * COLUMNS for _ in range(ROWS)]
    for r, c in ((3, 1), (11, 3)):
        severity[r][c] = 4.0
    lines = []
    for t in range(TIMES):
        new = [[0.0] * COLUMNS for _ in range(ROWS)]
        for r in range(ROWS):
            for c in range(COLUMNS):
                near = [severity[rr][cc]
                        for rr, cc in ((r - 1, c), (r + 1, c), (r, c - 1), (r, c + 1))
                        if 0 <= rr < ROWS and 0 <= cc < COLUMNS]
                pressure = severity[r][c] + 0.35 * sum(near) / len(near)
                growth = 0.55 * pressure * (1.0 - severity[r][c] / ASYMPTOTE)
                value = severity[r][c] + growth + rng.uniform(0.0, 1.5)
                new[r][c] = min(max(value, 0.2), ASYMPTOTE - 1.0)
        severity = new
        for r in range(ROWS):
            lines.append(" ".join("%6.2f" % severity[r][c] for c in range(COLUMNS)))
        lines.append("")
    with open(out, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
