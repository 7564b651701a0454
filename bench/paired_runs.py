#!/usr/bin/env python3
"""Paired whole-process timings of two builds on the benchmark's runs.

    python3 bench/paired_runs.py OLD_BUILD_DIR NEW_BUILD_DIR [--rounds N] [--case REGEX]

Each case is one scripted session of the built executable (varnock or
varnockw) on a data matrix made by a seeded generator, in a fresh directory.
Every round runs each case once with the old build and once with the new, in
alternating order, so that both see the same load on a shared machine. Printed
per case: the median wall time of each build over the rounds, their ratio, and
the peak resident set size of each, from one more run under /usr/bin/time (a
child of this script would report the script's own size; "-" when
/usr/bin/time is missing). Both builds must give the same results file; a
case whose results differ is reported and fails the script.
"""

import argparse
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# (name, program, rows, columns, times, pattern code, spatial lag, temporal lag)
CASES = [
    ("space_time 20x20x20 square L10 K5", "varnock", 20, 20, 20, 4, 10, 5),
    ("space_time 20x20x20 queen L10 K5", "varnock", 20, 20, 20, 3, 10, 5),
    ("spatial 20x20x20 square L10", "varnock", 20, 20, 20, 4, 10, 0),
    ("spatial 20x20x20 queen L10", "varnock", 20, 20, 20, 3, 10, 0),
    ("space_time 5x5x20 square L2 K5", "varnock", 5, 5, 20, 4, 2, 5),
    ("compact space_time 20x20x20 square L7 K5", "varnockw", 20, 20, 20, 4, 7, 5),
    ("compact spatial 20x20x20 square L7", "varnockw", 20, 20, 20, 4, 7, 0),
]


def data_matrix(rows, columns, times):
    rng = random.Random(7)
    lines = []
    for _ in range(times):
        for _ in range(rows):
            lines.append(" ".join(f"{rng.uniform(1, 79):.6f}" for _ in range(columns)))
    return "\n".join(lines) + "\n"


def answers(rows, columns, times, pattern, space_lag, temp_lag):
    """The file names, the changed parameters (no transformation), then `n`
    at every pause and at `Another run?`."""
    items = [(1, rows), (2, columns), (3, times), (5, pattern), (6, space_lag),
             (7, temp_lag), (10, 0)]
    lines = ["data.txt", "results.txt", "O", "y"]
    for k, (item, value) in enumerate(items):
        lines += [str(item), str(value), "y" if k + 1 < len(items) else "n"]
    lines += ["n"] * (2 * times + 20)
    return "\n".join(lines) + "\n"


def run_once(binary, directory, stdin):
    """Wall time of one program start."""
    (directory / "answers.txt").write_text(stdin)
    with open(directory / "answers.txt") as given:
        start = time.perf_counter()
        done = subprocess.run([str(binary)], stdin=given, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, cwd=directory)
        took = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"paired_runs: {binary} ended with status {done.returncode}")
    return took


def peak_kilobytes(binary, directory):
    """Peak resident set size of one more program start, by /usr/bin/time."""
    if not Path("/usr/bin/time").exists():
        return "-"
    with open(directory / "answers.txt") as given:
        done = subprocess.run(["/usr/bin/time", "-f", "%M", str(binary)], stdin=given,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=directory,
                              text=True)
    return done.stderr.strip().splitlines()[-1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("old", type=Path, metavar="OLD_BUILD_DIR")
    parser.add_argument("new", type=Path, metavar="NEW_BUILD_DIR")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--case", default="", help="only the cases whose name matches")
    args = parser.parse_args()
    cases = [c for c in CASES if re.search(args.case, c[0])]
    builds = {"old": args.old.resolve(), "new": args.new.resolve()}

    with tempfile.TemporaryDirectory(prefix="varnock-paired-") as work:
        work = Path(work)
        times = {(c[0], side): [] for c in cases for side in builds}
        peak = {}
        results = {}
        for round_number in range(args.rounds):
            order = ["old", "new"] if round_number % 2 == 0 else ["new", "old"]
            for name, program, rows, columns, n_times, pattern, space_lag, temp_lag in cases:
                stdin = answers(rows, columns, n_times, pattern, space_lag, temp_lag)
                for side in order:
                    directory = work / f"{side}-{len(results)}"
                    directory.mkdir()
                    (directory / "data.txt").write_text(data_matrix(rows, columns, n_times))
                    times[(name, side)].append(run_once(builds[side] / program, directory, stdin))
                    results[(name, side, round_number)] = (directory / "results.txt").read_bytes()
                    if (name, side) not in peak:
                        peak[(name, side)] = peak_kilobytes(builds[side] / program, directory)

        print(f"{'case':42} {'old s':>8} {'new s':>8} {'ratio':>7} {'old KB':>8} {'new KB':>8}")
        different = False
        for name, *_ in cases:
            old, new = (statistics.median(times[(name, s)]) for s in ("old", "new"))
            print(f"{name:42} {old:8.4f} {new:8.4f} {old / new:7.1f} "
                  f"{peak[(name, 'old')]:>8} {peak[(name, 'new')]:>8}")
            if any(results[(name, "old", r)] != results[(name, "new", r)]
                   for r in range(args.rounds)):
                print(f"  the results files of {name} differ")
                different = True
        print(f"medians over {args.rounds} rounds, the builds alternating within each round")
        return 1 if different else 0


if __name__ == "__main__":
    sys.exit(main())
