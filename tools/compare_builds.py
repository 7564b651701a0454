#!/usr/bin/env python3
"""Check that two builds of varnock behave byte for byte the same.

    python3 tools/compare_builds.py OLD_BUILD_DIR NEW_BUILD_DIR
        [--edition varnock|varnockw|both] [--keep DIR] [-j N] [--list]

A developer check to run before merging a refactoring or a speed-up. Every
session of the corpus below is run, for each edition, once with
OLD_BUILD_DIR/<edition> and once with NEW_BUILD_DIR/<edition>, each in a fresh
directory holding the session's data files (made by a seeded generator, so
both builds read the same bytes). The scripted answers go through a pipe, so
the programs read one line per answer. Standard output, standard error and the
exit status of every program start, and every file left in the directory
(results file, Temp1, Temp2, anything else), must be identical.

One line is printed per session and edition, `same` or `DIFFERENT: ...` with
the first differing line or byte offset, then `N sessions same, M different`.
The exit status is 0 only when everything is the same. Each edition is only
compared with the same edition of the other build: the editions differ in
their defaults, limits and reals.

A run-time error report names the fault's code address relative to the
program's load address. For a fault inside the mathematics library (the
logarithm of a negative value, say) that distance changes with every start
when addresses are randomised, so the programs are started with address
randomisation off. The address still moves when the code does: a session
ending in a run-time error is then reported as different, with its
`Runtime error N at ...` line shown.
"""

import argparse
import re
import concurrent.futures
import ctypes
import os
import random
import shutil
import subprocess
import sys
import tempfile
import zlib
from dataclasses import dataclass, field
from pathlib import Path

TIMEOUT_SECONDS = 120
REPO = Path(__file__).resolve().parent.parent
EXAMPLE_DATA = REPO / "examples" / "severity.dat"
KEEP_MARKER = ".compare_builds"


# ---------------------------------------------------------------------------
# The editions and their defaults
# ---------------------------------------------------------------------------

@dataclass(frozen=True)
class Edition:
    name: str
    defaults: dict    # the values INITIALIZE gives the thirteen parameters


COMMON_DEFAULTS = {
    "rows": 15, "cols": 5, "times": 9, "problem": " ", "pattern": 1,
    "space_lag": 3, "weights": 1, "barrier": 0, "tdiff": 0, "sdiff": 0,
}
EDITIONS = {
    "varnock": Edition("varnock", {**COMMON_DEFAULTS, "temp_lag": 0,
                                   "asymptote": 80, "transform": 1}),
    "varnockw": Edition("varnockw", {**COMMON_DEFAULTS, "temp_lag": 3,
                                     "asymptote": 0, "transform": 0}),
}

# Item numbers of the change menu.
ITEM = {
    "rows": 1, "cols": 2, "times": 3, "problem": 4, "pattern": 5,
    "space_lag": 6, "temp_lag": 7, "asymptote": 8, "weights": 9,
    "transform": 10, "barrier": 11, "tdiff": 12, "sdiff": 13,
}


# ---------------------------------------------------------------------------
# Scripted answers
# ---------------------------------------------------------------------------

def change_items(pairs):
    """Answers to `Do you want to change some parameters?` that change the
    given (item, value) pairs in order; `n` when there are none."""
    if not pairs:
        return ["n"]
    lines = ["y"]
    for k, (item, value) in enumerate(pairs):
        item = ITEM.get(item, item)
        lines += [str(item), str(value), "y" if k + 1 < len(pairs) else "n"]
    return lines


def changes(ed, **want):
    """Change answers for the wanted parameters that differ from the
    edition's defaults, so that both editions run the same analysis."""
    return change_items([(name, value) for name, value in want.items()
                         if str(value) != str(ed.defaults[name])])


def opening(data="data.txt", results="results.txt", mode="O"):
    """Data matrix file, results file, and append (A) or overwrite (O)."""
    return [data, results, mode]


def pauses(spatial_times=None, first=True, aspatial=True, differenced=False):
    """The lines one run reads at its pauses, counted from the dialogue:
    `<Enter> to view results`, the banner (first run of a program start
    only), the run summary, the aspatial table (first run, or a run with a
    transformation), the table after differencing, then either the four
    space-time pauses (trace check, coefficients, z-statistics, partials) or
    one pause per sample time with variation and one after the last time of a
    purely spatial analysis, and `End of Run`."""
    n = 1 + first + 1 + aspatial + differenced
    n += 4 if spatial_times is None else spatial_times + 1
    return n + 1


def finish(n_pauses):
    """Enter at each pause, then `n` at `Another run?`. A pause takes any
    line, so the spare `n` lines still end the program when a pause count is
    a little short; where a session stops before its last pause they are
    never read."""
    return [""] * n_pauses + ["n"] * 4


# ---------------------------------------------------------------------------
# Data matrices
# ---------------------------------------------------------------------------

def series(rng, rows, cols, times, low=0.0, high=10.0, trend=0.0):
    """A lattice series in (low, high) with spatial and temporal
    autocorrelation: each time is the previous one, pulled towards its rook
    neighbours' mean, plus noise and an optional upward trend."""
    def smoothed(grid):
        out = []
        for r in range(rows):
            row = []
            for c in range(cols):
                near = [grid[r + dr][c + dc] for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1))
                        if 0 <= r + dr < rows and 0 <= c + dc < cols]
                row.append(sum(near) / len(near) if near else grid[r][c])
            out.append(row)
        return out

    grid = [[rng.gauss(0.0, 1.0) for _ in range(cols)] for _ in range(rows)]
    grid = smoothed(grid)
    raw = []
    for _ in range(times):
        raw.append(grid)
        near = smoothed(grid)
        grid = [[0.6 * grid[r][c] + 0.35 * near[r][c] + 0.4 * rng.gauss(0.0, 1.0) + trend
                 for c in range(cols)] for r in range(rows)]
    flat = [v for lattice in raw for row in lattice for v in row]
    lo, hi = min(flat), max(flat)
    margin = 0.03 * (high - low)
    span = hi - lo
    return [[[low + margin + (high - low - 2 * margin) * ((v - lo) / span if span else 0.5)
              for v in row] for row in lattice] for lattice in raw]


def constant(rows, cols, times, value):
    return [[[value] * cols for _ in range(rows)] for _ in range(times)]


def matrix_text(data, decimals=2, newline="\n", per_line=None, sep=" ",
                row_tail="", blank_between=True, end=""):
    """The data matrix file: one block of rows per time. Values that are
    strings are written as they are. per_line breaks a row over several
    lines; row_tail is written after the last value of each row (the reader
    ignores the rest of a row's line); end follows the last block."""
    def text(v):
        return v if isinstance(v, str) else f"{v:.{decimals}f}"

    lines = []
    for lattice in data:
        for row in lattice:
            cells = [text(v) for v in row]
            step = per_line or len(cells)
            chunks = [sep.join(cells[i:i + step]) for i in range(0, len(cells), step)]
            chunks[-1] += row_tail
            lines += chunks
        if blank_between:
            lines.append("")
    return newline.join(lines) + newline + end


# ---------------------------------------------------------------------------
# The corpus
# ---------------------------------------------------------------------------

@dataclass
class Plan:
    """What a session does in its directory: the files made before the first
    program start, and the answers of each program start."""
    files: dict
    starts: list


@dataclass
class Session:
    name: str
    claim: str
    ending: dict      # edition name -> exit status the session is written to reach
    build: object     # (edition, rng) -> Plan

    def plan(self, ed):
        return self.build(ed, random.Random(zlib.crc32(self.name.encode())))


CORPUS = []


def session(name, claim, ending=0):
    def register(build):
        endings = ending if isinstance(ending, dict) else {e: ending for e in EDITIONS}
        CORPUS.append(Session(name, claim, endings, build))
        return build
    return register


def one_start(data_files, answers):
    return Plan(data_files, [answers])


def simple(rng, ed, rows, cols, times, n_pauses, *, low=0.0, high=10.0, trend=0.0,
           typed=(), **want):
    """One program start, one run on a generated data.txt."""
    data = series(rng, rows, cols, times, low, high, trend)
    answers = (opening() + changes(ed, rows=rows, cols=cols, times=times, **want)
               + list(typed) + finish(n_pauses))
    return one_start({"data.txt": matrix_text(data)}, answers)


def stopping_run(ed, files, rows, cols, times, space_lag=2, temp_lag=0, **want):
    """One run, without transformation unless wanted, meant to stop while
    the data are read or analysed: the three pauses before the data are
    read, then spare lines."""
    answers = (opening() + changes(ed, rows=rows, cols=cols, times=times,
                                   space_lag=space_lag, temp_lag=temp_lag,
                                   **{"transform": 0, **want})
               + finish(3))
    return one_start(files, answers)


# --- The shipped example -----------------------------------------------------

@session("example-defaults",
         "examples/severity.dat with every default (console: logistic, spatial, "
         "9 times; compact: no transformation, temporal lag 3)")
def _(ed, rng):
    n = pauses(spatial_times=9) if ed.defaults["temp_lag"] == 0 else pauses()
    answers = opening("severity.dat", "severity.out") + ["n"] + finish(n)
    return one_start({"severity.dat": EXAMPLE_DATA.read_bytes()}, answers)


# --- Proximity patterns -------------------------------------------------------

@session("pattern-1-rook-spacetime", "rook, 8 x 8 x 10, spatial lag 4, temporal lag 2")
def _(ed, rng):
    return simple(rng, ed, 8, 8, 10, pauses(), pattern=1, space_lag=4, temp_lag=2,
                  transform=0)


@session("pattern-2-bishop-spatial", "bishop, 7 x 9 x 4, spatial lag 3")
def _(ed, rng):
    return simple(rng, ed, 7, 9, 4, pauses(4), pattern=2, space_lag=3, temp_lag=0,
                  transform=0)


@session("pattern-3-queen-spacetime", "queen, 10 x 6 x 12, spatial lag 3, temporal lag 3")
def _(ed, rng):
    return simple(rng, ed, 10, 6, 12, pauses(), pattern=3, space_lag=3, temp_lag=3,
                  transform=0)


@session("pattern-4-square-spatial",
         "square, 9 x 9 x 3, spatial lag 4; results file name of 31 characters "
         "(kept to its first 20)")
def _(ed, rng):
    data = series(rng, 9, 9, 3)
    answers = (opening(results="results_of_the_long_session.txt")
               + changes(ed, rows=9, cols=9, times=3, pattern=4, space_lag=4, temp_lag=0,
                         transform=0)
               + finish(pauses(3)))
    return one_start({"data.txt": matrix_text(data)}, answers)


@session("pattern-5-across-rows-spacetime",
         "across rows, 12 x 10 x 8, spatial lag 5, temporal lag 1")
def _(ed, rng):
    return simple(rng, ed, 12, 10, 8, pauses(), pattern=5, space_lag=5, temp_lag=1,
                  transform=0)


@session("pattern-6-down-rows-spatial", "down rows, 10 x 12 x 5, spatial lag 6")
def _(ed, rng):
    return simple(rng, ed, 10, 12, 5, pauses(5), pattern=6, space_lag=6, temp_lag=0,
                  transform=0)


@session("pattern-7-besag-spacetime",
         "Besag (typed, not offered), 9 x 9 x 8, spatial lag 7, temporal lag 2")
def _(ed, rng):
    return simple(rng, ed, 9, 9, 8, pauses(), pattern=7, space_lag=7, temp_lag=2,
                  transform=0)


@session("besag-6x6-lag-6",
         "Besag 6 x 6 x 3, spatial lag 6: the console edition resets it to 5, "
         "the compact edition keeps it")
def _(ed, rng):
    return simple(rng, ed, 6, 6, 3, pauses(3), pattern=7, space_lag=6, temp_lag=0,
                  transform=0)


@session("besag-3x3-lag-3", "Besag 3 x 3 x 3, spatial lag 3: note, reset to 2")
def _(ed, rng):
    return simple(rng, ed, 3, 3, 3, pauses(3), pattern=7, space_lag=3, temp_lag=0,
                  transform=0)


@session("besag-2x2-fatal", "Besag on 2 x 2: dimensions too small, EXECUTION TERMINATED")
def _(ed, rng):
    return simple(rng, ed, 2, 2, 3, 0, pattern=7, space_lag=1, temp_lag=0, transform=0)


@session("pattern-9-fatal", "proximity pattern code 9: EXECUTION TERMINATED")
def _(ed, rng):
    return simple(rng, ed, 5, 5, 3, 0, pattern=9, temp_lag=0, transform=0)


# --- Weighting schemes ----------------------------------------------------------

@session("weights-2-inverse-spatial", "inverse of lag order, 8 x 8 x 6, spatial lag 4")
def _(ed, rng):
    return simple(rng, ed, 8, 8, 6, pauses(6), weights=2, space_lag=4, temp_lag=0,
                  transform=0)


@session("weights-3-inverse-square-spacetime",
         "inverse square of lag order, 10 x 10 x 10, spatial lag 5, temporal lag 2")
def _(ed, rng):
    return simple(rng, ed, 10, 10, 10, pauses(), weights=3, space_lag=5, temp_lag=2,
                  transform=0)


@session("weights-4-typed-spatial", "typed weights 1 0.75 0.5 0.25, 6 x 7 x 3, spatial lag 3")
def _(ed, rng):
    return simple(rng, ed, 6, 7, 3, pauses(3), weights=4, space_lag=3, temp_lag=0,
                  transform=0, typed=["1 0.75 0.5 0.25"])


@session("weights-4-typed-over-lines-spacetime",
         "five typed weights on three lines, queen 8 x 8 x 9, spatial lag 4, temporal lag 2")
def _(ed, rng):
    return simple(rng, ed, 8, 8, 9, pauses(), pattern=3, weights=4, space_lag=4,
                  temp_lag=2, transform=0, typed=["2 0.8", "  0.6\t0.4", "0.2"])


@session("weights-4-after-reconciliation",
         "typed weights, spatial lag 6 on 6 x 6 reset to 3 first: 4 weights asked")
def _(ed, rng):
    return simple(rng, ed, 6, 6, 4, pauses(4), weights=4, space_lag=6, temp_lag=0,
                  transform=0, typed=["1 0.9 0.3 0.1"])


@session("weights-4-sdiff-lag-0",
         "typed weights with spatial differencing and spatial lag 0: weights 0 and 1 asked")
def _(ed, rng):
    return simple(rng, ed, 6, 6, 4, pauses(4, differenced=True), weights=4, space_lag=0,
                  temp_lag=0, transform=0, sdiff=1, typed=["1 0.5"])


@session("weights-5-fatal", "weighting code 5: EXECUTION TERMINATED")
def _(ed, rng):
    return simple(rng, ed, 5, 5, 3, 0, weights=5, temp_lag=0, transform=0)


# --- Barrier effects ------------------------------------------------------------

@session("barrier-spatial",
         "barrier strengths 1 0 2.5 1 0.5 3 (0 and above 1), 5 x 6 x 3, spatial lag 2")
def _(ed, rng):
    return simple(rng, ed, 5, 6, 3, pauses(3), space_lag=2, temp_lag=0, transform=0,
                  barrier=1, typed=["1 0 2.5 1 0.5 3"])


@session("barrier-spacetime-typed-weights",
         "typed weights then barrier strengths (flag typed as 2), 7 x 8 x 8, "
         "spatial lag 3, temporal lag 2")
def _(ed, rng):
    return simple(rng, ed, 7, 8, 8, pauses(), space_lag=3, temp_lag=2, transform=0,
                  weights=4, barrier=2,
                  typed=["1 0.5 0.5 0.25", "0 0 1.5 1", "1 4 0.25 1"])


@session("barrier-flag-minus-one",
         "barrier flag typed -1: the console edition refuses the number (106), "
         "the compact edition keeps its low byte (barrier on)",
         ending={"varnock": 106, "varnockw": 0})
def _(ed, rng):
    return simple(rng, ed, 4, 5, 3, pauses(3), space_lag=2, temp_lag=0, transform=0,
                  barrier=-1, typed=["0.5 1 1 2 1"])


# --- Differencing ---------------------------------------------------------------

@session("tdiff-spacetime", "temporal differencing, 8 x 8 x 10, temporal lag 2")
def _(ed, rng):
    return simple(rng, ed, 8, 8, 10, pauses(differenced=True), trend=0.3, space_lag=3,
                  temp_lag=2, transform=0, tdiff=1)


@session("tdiff-spatial", "temporal differencing, 5 x 5 x 4, spatial lag 1: 3 times analysed")
def _(ed, rng):
    return simple(rng, ed, 5, 5, 4, pauses(3, differenced=True), space_lag=1, temp_lag=0,
                  transform=0, tdiff=1)


@session("sdiff-spatial", "spatial differencing, queen 7 x 7 x 3, spatial lag 2")
def _(ed, rng):
    return simple(rng, ed, 7, 7, 3, pauses(3, differenced=True), pattern=3, space_lag=2,
                  temp_lag=0, transform=0, sdiff=1)


@session("sdiff-spacetime", "spatial differencing, 8 x 6 x 9, temporal lag 3")
def _(ed, rng):
    return simple(rng, ed, 8, 6, 9, pauses(differenced=True), space_lag=2, temp_lag=3,
                  transform=0, sdiff=1)


@session("tdiff-sdiff-logistic-spacetime",
         "both differencings after logistic (asymptote 100), 10 x 10 x 12, temporal lag 4")
def _(ed, rng):
    return simple(rng, ed, 10, 10, 12, pauses(differenced=True), low=0.0, high=100.0,
                  trend=0.2, space_lag=3, temp_lag=4, asymptote=100, transform=1,
                  tdiff=1, sdiff=1)


@session("tdiff-refused-one-time",
         "temporal differencing with 1 time refused, then times set to 5")
def _(ed, rng):
    data = series(rng, 5, 5, 5)
    answers = (opening()
               + changes(ed, rows=5, cols=5, times=1, space_lag=2, temp_lag=0,
                         transform=0, tdiff=1)
               + [""] + change_items([("times", 5)])
               + finish(pauses(4, differenced=True)))
    return one_start({"data.txt": matrix_text(data)}, answers)


@session("sdiff-refused-bishop-1x8",
         "spatial differencing with bishop on 1 x 8 refused, then rook chosen")
def _(ed, rng):
    data = series(rng, 1, 8, 3)
    answers = (opening()
               + changes(ed, rows=1, cols=8, times=3, pattern=2, space_lag=2, temp_lag=0,
                         transform=0, sdiff=1)
               + [""] + change_items([("pattern", 1)])
               + finish(pauses(3, differenced=True)))
    return one_start({"data.txt": matrix_text(data)}, answers)


# --- Transformations ------------------------------------------------------------

@session("transform-1-logistic-asymptote-100",
         "logistic with asymptote 100 (item 8), data in (0, 100), 8 x 8 x 7, temporal lag 1")
def _(ed, rng):
    return simple(rng, ed, 8, 8, 7, pauses(), low=0.0, high=100.0, trend=0.3,
                  space_lag=3, temp_lag=1, asymptote=100, transform=1)


@session("transform-2-monomolecular-asymptote-1",
         "monomolecular with asymptote 1, data in (0, 1), 6 x 8 x 4, spatial lag 3")
def _(ed, rng):
    return simple(rng, ed, 6, 8, 4, pauses(4), low=0.0, high=1.0, space_lag=3,
                  temp_lag=0, asymptote=1, transform=2)


@session("transform-3-arcsine-asymptote-1",
         "arcsine square root with asymptote 1, proportions, 8 x 7 x 14, temporal lag 5")
def _(ed, rng):
    return simple(rng, ed, 8, 7, 14, pauses(), low=0.0, high=1.0, trend=0.1,
                  space_lag=3, temp_lag=5, asymptote=1, transform=3)


@session("transform-4-natural-log", "natural log of counts, 7 x 7 x 3, spatial lag 3")
def _(ed, rng):
    return simple(rng, ed, 7, 7, 3, pauses(3), low=0.0, high=500.0, space_lag=3,
                  temp_lag=0, transform=4)


@session("transform-5-square-spacetime", "square, 6 x 9 x 8, spatial lag 4, temporal lag 2")
def _(ed, rng):
    return simple(rng, ed, 6, 9, 8, pauses(), low=-5.0, high=5.0, space_lag=4,
                  temp_lag=2, transform=5)


@session("transform-6-square-root", "square root, 9 x 6 x 5, spatial lag 3")
def _(ed, rng):
    return simple(rng, ed, 9, 6, 5, pauses(5), low=0.0, high=50.0, space_lag=3,
                  temp_lag=0, transform=6)


@session("transform-8-fatal",
         "transformation code 8: EXECUTION TERMINATED after the run summary")
def _(ed, rng):
    return simple(rng, ed, 5, 5, 3, 3, space_lag=2, temp_lag=0, transform=8)


# --- Temporal lag orders ----------------------------------------------------------

@session("temp-lag-too-big-for-times",
         "temporal lag 5 with 5 times: note, reset to (5-1)/2-1 = 1")
def _(ed, rng):
    return simple(rng, ed, 6, 6, 5, pauses(), space_lag=2, temp_lag=5, transform=0)


@session("temp-lag-over-limit", "temporal lag 7 with 20 times: note, set to 5; 5 x 4 lattice")
def _(ed, rng):
    return simple(rng, ed, 5, 4, 20, pauses(), space_lag=2, temp_lag=7, transform=0)


@session("temp-lag-reset-below-0",
         "temporal lag 3 with 2 times: reset to (2-1)/2-1 = -1, a purely spatial run")
def _(ed, rng):
    return simple(rng, ed, 6, 5, 2, pauses(2), space_lag=2, temp_lag=3, transform=0)


# --- Spatial lag orders -----------------------------------------------------------

@session("space-lag-0-spacetime", "spatial lag 0, 6 x 6 x 8, temporal lag 2")
def _(ed, rng):
    return simple(rng, ed, 6, 6, 8, pauses(), space_lag=0, temp_lag=2, transform=0)


@session("space-lag-0-spatial", "spatial lag 0, 5 x 7 x 3")
def _(ed, rng):
    return simple(rng, ed, 5, 7, 3, pauses(3), space_lag=0, temp_lag=0, transform=0)


@session("space-lag-7-16x16", "spatial lag 7 (the compact edition's limit), 16 x 16 x 2")
def _(ed, rng):
    return simple(rng, ed, 16, 16, 2, pauses(2), space_lag=7, temp_lag=0, transform=0)


@session("space-lag-8-16x18-spacetime",
         "spatial lag 8, 16 x 18 x 6, temporal lag 1 (compact: reset to 7)")
def _(ed, rng):
    return simple(rng, ed, 16, 18, 6, pauses(), space_lag=8, temp_lag=1, transform=0)


@session("space-lag-9-18x20-spatial", "spatial lag 9, 18 x 20 x 2 (compact: reset to 7)")
def _(ed, rng):
    return simple(rng, ed, 18, 20, 2, pauses(2), space_lag=9, temp_lag=0, transform=0)


@session("space-lag-10-20x20x20-spacetime",
         "largest run: 20 x 20 x 20, spatial lag 10, temporal lag 5 (compact: reset to 7)")
def _(ed, rng):
    return simple(rng, ed, 20, 20, 20, pauses(), trend=0.1, space_lag=10, temp_lag=5,
                  transform=0)


@session("space-lag-12-20x20-spatial",
         "spatial lag 12 on 20 x 20 x 3: too big for the lattice, reset to 10 "
         "(compact: then to its limit 7)")
def _(ed, rng):
    return simple(rng, ed, 20, 20, 3, pauses(3), space_lag=12, temp_lag=0, transform=0)


@session("space-lag-negative-refused", "spatial lag -1 refused, then set to 2")
def _(ed, rng):
    data = series(rng, 6, 6, 3)
    answers = (opening()
               + changes(ed, rows=6, cols=6, times=3, space_lag=-1, temp_lag=0, transform=0)
               + [""] + change_items([("space_lag", 2)])
               + finish(pauses(3)))
    return one_start({"data.txt": matrix_text(data)}, answers)


# --- Lattice shapes ---------------------------------------------------------------

@session("lattice-1x1", "1 x 1 x 1: spatial lag reset to 0, no variation at the time")
def _(ed, rng):
    data = constant(1, 1, 1, 3.25)
    answers = (opening() + changes(ed, rows=1, cols=1, times=1, temp_lag=0, transform=0)
               + finish(pauses(0)))
    return one_start({"data.txt": matrix_text(data)}, answers)


@session("lattice-1x20-rook", "1 x 20 x 4, rook, spatial lag 10 (compact: reset to 7)")
def _(ed, rng):
    return simple(rng, ed, 1, 20, 4, pauses(4), space_lag=10, temp_lag=0, transform=0)


@session("lattice-20x1-across-rows",
         "20 x 1 x 3 across rows, spatial lag 4: too big for this pattern, reset to 0")
def _(ed, rng):
    return simple(rng, ed, 20, 1, 3, pauses(3), pattern=5, space_lag=4, temp_lag=0,
                  transform=0)


@session("lattice-20x20x20-spatial", "20 x 20 x 20, spatial lag 6, logistic (asymptote 80)")
def _(ed, rng):
    return simple(rng, ed, 20, 20, 20, pauses(20), low=0.0, high=80.0, trend=0.2,
                  space_lag=6, temp_lag=0, asymptote=80, transform=1)


@session("constant-time-spatial",
         "a constant lattice at time 2 of 4 in a spatial run: no variation note")
def _(ed, rng):
    data = series(rng, 5, 5, 4)
    data[1] = constant(5, 5, 1, 4.0)[0]
    answers = (opening() + changes(ed, rows=5, cols=5, times=4, space_lag=2, temp_lag=0,
                                   transform=0)
               + finish(pauses(3)))
    return one_start({"data.txt": matrix_text(data)}, answers)


# --- Dialogue ---------------------------------------------------------------------

@session("refused-rows-0-then-25", "rows 0 refused, rows 25 refused, then rows 20")
def _(ed, rng):
    data = series(rng, 20, 3, 3)
    answers = (opening()
               + changes(ed, rows=0, cols=3, times=3, space_lag=2, temp_lag=0, transform=0)
               + [""] + change_items([("rows", 25)])
               + [""] + change_items([("rows", 20)])
               + finish(pauses(3)))
    return one_start({"data.txt": matrix_text(data)}, answers)


@session("menu-numbers-and-description",
         "menu answers 0, 14 and -3 asked again; a 100-character description kept "
         "to 80; `yes` and `Y` as yes, an empty line as no")
def _(ed, rng):
    data = series(rng, 4, 6, 3)
    description = "Leaf spot severity, plots 1 to 24, " + "x" * 65
    rest = change_items([("cols", 6), ("times", 3), ("space_lag", 2), ("temp_lag", 0),
                         ("transform", 0)])
    answers = (opening() + ["yes", "0", "14", "-3", "1", "4", "Y", "4", description, "y"]
               + rest[1:-1] + [""] + finish(pauses(3)))
    return one_start({"data.txt": matrix_text(data)}, answers)


@session("end-of-input-in-dialogue",
         "the input ends at `Number of Times`: message on standard error, status 1",
         ending=1)
def _(ed, rng):
    return one_start({"data.txt": matrix_text(series(rng, 15, 5, 9))},
                     opening() + ["y", "3"])


@session("typed-non-number-106", "rows typed as `ten`: invalid numeric format", ending=106)
def _(ed, rng):
    return one_start({"data.txt": matrix_text(series(rng, 5, 5, 3))},
                     opening() + ["y", "1", "ten", "n"] + finish(3))


@session("typed-huge-asymptote-205", "asymptote typed as 1e5000: overflow", ending=205)
def _(ed, rng):
    return one_start({"data.txt": matrix_text(series(rng, 5, 5, 3))},
                     opening() + ["y", "8", "1e5000", "n"] + finish(3))


# --- Run-time errors from the data --------------------------------------------------

@session("data-word-106", "`n/a` in the data file at time 2: invalid numeric format",
         ending=106)
def _(ed, rng):
    data = series(rng, 5, 5, 3)
    data[1][2][3] = "n/a"
    return stopping_run(ed, {"data.txt": matrix_text(data)}, 5, 5, 3)


@session("data-short-106", "data file one value short: a value missing at the end",
         ending=106)
def _(ed, rng):
    text = matrix_text(series(rng, 5, 5, 3)).rstrip()
    text = text[:text.rindex(" ")] + "\n"
    return stopping_run(ed, {"data.txt": text}, 5, 5, 3)


@session("data-missing-2", "no data file: file not found", ending=2)
def _(ed, rng):
    return stopping_run(ed, {}, 5, 5, 3)


@session("ln-of-minus-1-207", "natural log transformation of -2: ln(-1)", ending=207)
def _(ed, rng):
    data = series(rng, 5, 5, 3, low=0.0, high=9.0)
    data[0][3][1] = -2.0
    return stopping_run(ed, {"data.txt": matrix_text(data)}, 5, 5, 3, transform=4)


@session("ln-of-0-200", "natural log transformation of -1: ln 0", ending=200)
def _(ed, rng):
    data = series(rng, 5, 5, 3, low=0.0, high=9.0)
    data[2][4][4] = -1.0
    return stopping_run(ed, {"data.txt": matrix_text(data)}, 5, 5, 3, transform=4)


@session("logistic-beyond-asymptote-207",
         "logistic with asymptote 50 at the value 60: ln of a negative ratio", ending=207)
def _(ed, rng):
    data = series(rng, 5, 5, 3, low=0.0, high=50.0)
    data[1][0][0] = 60.0
    return stopping_run(ed, {"data.txt": matrix_text(data)}, 5, 5, 3, asymptote=50,
                        transform=1)


@session("logistic-at-asymptote-plus-half-200",
         "logistic with asymptote 50 at the value 50.5: the ratio divides by 0", ending=200)
def _(ed, rng):
    data = series(rng, 5, 5, 3, low=0.0, high=50.0)
    data[0][2][2] = 50.5
    return stopping_run(ed, {"data.txt": matrix_text(data)}, 5, 5, 3, asymptote=50,
                        transform=1)


@session("constant-lattice-spacetime-207",
         "a constant lattice series in a space-time run: 0/0", ending=207)
def _(ed, rng):
    return stopping_run(ed, {"data.txt": matrix_text(constant(4, 4, 6, 3.0))}, 4, 4, 6,
                        space_lag=2, temp_lag=2)


@session("square-overflow-205",
         "square transformation of 1e200 (compact: 1e25): too large for a real",
         ending=205)
def _(ed, rng):
    data = series(rng, 5, 5, 3)
    data[1][1][1] = "1e200" if ed.name == "varnock" else "1e25"
    return stopping_run(ed, {"data.txt": matrix_text(data)}, 5, 5, 3, transform=5)


# --- Data file layouts ----------------------------------------------------------------

@session("data-crlf-tabs-wrapped-rows",
         "data file with CR LF line ends, tabs, each row over three lines, no blank lines")
def _(ed, rng):
    text = matrix_text(series(rng, 6, 7, 3), decimals=3, newline="\r\n", per_line=3,
                       sep="\t", blank_between=False)
    return one_start({"data.txt": text},
                     opening() + changes(ed, rows=6, cols=7, times=3, space_lag=2,
                                         temp_lag=0, transform=0) + finish(pauses(3)))


@session("data-extra-columns-ctrl-z",
         "data file with a label after each row's last value and a Ctrl-Z before junk")
def _(ed, rng):
    text = matrix_text(series(rng, 5, 6, 3), decimals=1, row_tail="  9.9 plot row",
                       end="\x1aleft over after the end of file\n")
    return one_start({"data.txt": text},
                     opening() + changes(ed, rows=5, cols=6, times=3, space_lag=2,
                                         temp_lag=0, transform=0) + finish(pauses(3)))


@session("data-from-standard-input",
         "empty data file name: the values typed after the first three pauses")
def _(ed, rng):
    typed = matrix_text(series(rng, 3, 4, 2), blank_between=False).splitlines()
    n = pauses(2)
    answers = (opening(data="") + changes(ed, rows=3, cols=4, times=2, space_lag=1,
                                          temp_lag=0, transform=0)
               + [""] * 3 + typed + finish(n - 3))
    return one_start({}, answers)


# --- Results file and program starts ----------------------------------------------------

EARLIER_RESULTS = "Results of an earlier start\r\nsecond line without an end"


@session("append-existing-results",
         "answer A with an existing results file: the new results follow its bytes")
def _(ed, rng):
    data = series(rng, 5, 5, 3)
    answers = (opening(mode="A") + changes(ed, rows=5, cols=5, times=3, space_lag=2,
                                            temp_lag=0, transform=0) + finish(pauses(3)))
    return one_start({"data.txt": matrix_text(data), "results.txt": EARLIER_RESULTS},
                     answers)


@session("append-missing-results-2",
         "answer A with no results file: file not found", ending=2)
def _(ed, rng):
    return one_start({"data.txt": matrix_text(series(rng, 5, 5, 3))},
                     opening(mode="A") + ["n"] + finish(3))


@session("two-starts-second-appends",
         "a start with O, then a second start with A and other parameters in the "
         "same directory")
def _(ed, rng):
    data = series(rng, 6, 6, 8, trend=0.2)
    first = (opening() + changes(ed, rows=6, cols=6, times=3, space_lag=2, temp_lag=0,
                                 transform=0) + finish(pauses(3)))
    second = (opening(mode="A") + changes(ed, rows=6, cols=6, times=8, space_lag=3,
                                          temp_lag=2, transform=6) + finish(pauses()))
    return Plan({"data.txt": matrix_text(data)}, [first, second])


@session("results-to-screen",
         "empty results file name: the results on the screen, once per channel")
def _(ed, rng):
    data = series(rng, 4, 5, 3)
    answers = (opening(results="") + changes(ed, rows=4, cols=5, times=3, space_lag=2,
                                             temp_lag=0, transform=0) + finish(pauses(3)))
    return one_start({"data.txt": matrix_text(data)}, answers)


@session("two-runs-changed-parameters",
         "run 1 spatial with logistic; `y`; run 2 space-time without transformation "
         "and other lags (no banner, no aspatial table)")
def _(ed, rng):
    data = series(rng, 6, 6, 8, low=0.0, high=80.0, trend=0.2)
    answers = (opening()
               + changes(ed, rows=6, cols=6, times=3, space_lag=2, temp_lag=0,
                         asymptote=80, transform=1)
               + [""] * pauses(3) + ["y"]
               + change_items([("times", 8), ("temp_lag", 2), ("transform", 0),
                               ("space_lag", 3), ("pattern", 3)])
               + finish(pauses(first=False, aspatial=False)))
    return one_start({"data.txt": matrix_text(data)}, answers)


@session("three-runs-same-then-changed",
         "run 2 with the same parameters (answer `x`), run 3 with square root; "
         "`N` ends")
def _(ed, rng):
    data = series(rng, 5, 6, 3, low=0.0, high=40.0)
    answers = (opening()
               + changes(ed, rows=5, cols=6, times=3, space_lag=2, temp_lag=0,
                         transform=0)
               + [""] * pauses(3) + ["x"]
               + ["n"] + [""] * pauses(3, first=False, aspatial=False) + ["Yes"]
               + change_items([("transform", 6), ("weights", 2)])
               + [""] * pauses(3, first=False) + ["N"] + ["n"] * 3)
    return one_start({"data.txt": matrix_text(data)}, answers)


# ---------------------------------------------------------------------------
# Running and comparing
# ---------------------------------------------------------------------------

@dataclass
class Outcome:
    stdout: bytes
    stderr: bytes
    status: object    # the exit status, or "timeout"


@dataclass
class SideResult:
    outcomes: list = field(default_factory=list)
    files: dict = field(default_factory=dict)


def program_environment():
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
    if "HOME" in os.environ:
        env["HOME"] = os.environ["HOME"]
    return env


ADDR_NO_RANDOMIZE = 0x0040000


def steady_addresses():
    """Turn address randomisation off for the programs this process starts
    (the setting is inherited through exec). False where it cannot be."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        persona = libc.personality(0xFFFFFFFF)
        return persona != -1 and libc.personality(persona | ADDR_NO_RANDOMIZE) != -1
    except (OSError, AttributeError):
        return False


def run_side(binary, run_dir, plan):
    """Every program start of the plan in run_dir; then every file left."""
    run_dir.mkdir(parents=True)
    for name, content in plan.files.items():
        data = content if isinstance(content, bytes) else content.encode("latin-1")
        (run_dir / name).write_bytes(data)
    result = SideResult()
    for answers in plan.starts:
        stdin = ("\n".join(answers) + "\n").encode("latin-1")
        try:
            done = subprocess.run([str(binary)], input=stdin, cwd=run_dir,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  env=program_environment(), timeout=TIMEOUT_SECONDS)
            result.outcomes.append(Outcome(done.stdout, done.stderr, done.returncode))
        except subprocess.TimeoutExpired as e:
            result.outcomes.append(Outcome(e.stdout or b"", e.stderr or b"", "timeout"))
    for path in sorted(run_dir.rglob("*")):
        if path.is_file():
            result.files[path.relative_to(run_dir).as_posix()] = path.read_bytes()
    return result


def shown(line, width=60):
    text = repr(line)[1:]
    return text if len(text) <= width else text[:width] + "..."


def first_difference(old, new):
    """Where two byte strings first differ: a line for text, an offset for
    binary data."""
    if b"\0" in old or b"\0" in new:
        n = next((i for i in range(min(len(old), len(new))) if old[i] != new[i]), None)
        if n is None:
            return (f"old {len(old)} bytes, new {len(new)} bytes, the same up to byte "
                    f"{min(len(old), len(new))}")
        return f"byte offset {n}: old {old[n:n + 8].hex()} new {new[n:n + 8].hex()}"
    a, b = old.splitlines(keepends=True), new.splitlines(keepends=True)
    for k in range(max(len(a), len(b))):
        if k >= len(a):
            return f"line {k + 1}: old ends, new {shown(b[k])}"
        if k >= len(b):
            return f"line {k + 1}: old {shown(a[k])}, new ends"
        if a[k] != b[k]:
            return f"line {k + 1}: old {shown(a[k])}, new {shown(b[k])}"
    return "no difference"


# The code address in the line "Runtime error N at $ADDRESS" (console edition)
# or "Runtime error N at SSSS:OOOO." (compact edition): it moves with any change
# of the code, so --mask-addresses compares the line without it.
ADDRESS = re.compile(rb"(Runtime error \d+ at )(\$[0-9A-F]+|[0-9A-F]{4}:[0-9A-F]{4}\.)")


def masked(data):
    return ADDRESS.sub(rb"\1<address>", data) if MASK_ADDRESSES else data


MASK_ADDRESSES = False


def differences(old, new):
    found = []
    for k, (o, n) in enumerate(zip(old.outcomes, new.outcomes)):
        start = f" of start {k + 1}" if len(old.outcomes) > 1 else ""
        if o.status != n.status:
            found.append(f"exit status{start} old {o.status}, new {n.status}")
        elif o.status == "timeout":
            found.append(f"both timed out{start} after {TIMEOUT_SECONDS} s")
        for stream in ("stdout", "stderr"):
            a, b = masked(getattr(o, stream)), masked(getattr(n, stream))
            if a != b:
                found.append(f"{stream}{start} {first_difference(a, b)}")
    for name in sorted(set(old.files) | set(new.files)):
        if name not in new.files:
            found.append(f"file {name} only in old")
        elif name not in old.files:
            found.append(f"file {name} only in new")
        elif old.files[name] != new.files[name]:
            found.append(f"file {name} {first_difference(old.files[name], new.files[name])}")
    return found


def keep_streams(side_dir, name, result, plan):
    for k, (outcome, answers) in enumerate(zip(result.outcomes, plan.starts), 1):
        base = side_dir / f"{name}.start{k}"
        Path(f"{base}.stdout").write_bytes(outcome.stdout)
        Path(f"{base}.stderr").write_bytes(outcome.stderr)
        Path(f"{base}.status").write_text(f"{outcome.status}\n")
        if name == "old":
            Path(side_dir / f"input.start{k}.txt").write_text("\n".join(answers) + "\n",
                                                           encoding="latin-1")


def compare_one(sess, ed, old_build, new_build, keep):
    plan = sess.plan(ed)
    holder = None
    if keep is not None:
        base = keep / ed.name / sess.name
        if base.exists():
            shutil.rmtree(base)
    else:
        holder = Path(tempfile.mkdtemp(prefix=f"varnock-compare-{sess.name}-"))
        base = holder
    try:
        old = run_side(old_build / ed.name, base / "old", plan)
        new = run_side(new_build / ed.name, base / "new", plan)
        if keep is not None:
            keep_streams(base, "old", old, plan)
            keep_streams(base, "new", new, plan)
    finally:
        if holder is not None:
            shutil.rmtree(holder, ignore_errors=True)
    found = differences(old, new)
    status = old.outcomes[-1].status
    note = ""
    if status != sess.ending[ed.name]:
        note = f"  (note: the session is written to end with {sess.ending[ed.name]})"
    if found:
        more = f"; and {len(found) - 3} more" if len(found) > 3 else ""
        return False, f"DIFFERENT: {'; '.join(found[:3])}{more}{note}"
    return True, f"same (exit {status}){note}"


def prepare_keep(keep):
    if keep.exists() and any(keep.iterdir()) and not (keep / KEEP_MARKER).exists():
        sys.exit(f"compare_builds: {keep} is not empty and was not made by this check")
    keep.mkdir(parents=True, exist_ok=True)
    (keep / KEEP_MARKER).write_text("run directories of tools/compare_builds.py\n")


def list_corpus(editions):
    width = max(len(s.name) for s in CORPUS)
    heads = "  ".join(f"{e.name:>8}" for e in editions)
    print(f"{'session':<{width}}  {heads}  what it exercises")
    for s in CORPUS:
        ends = "  ".join(f"{s.ending[e.name]:>8}" for e in editions)
        print(f"{s.name:<{width}}  {ends}  {s.claim}")
    print(f"{len(CORPUS)} sessions per edition; the numbers are the exit statuses "
          "they are written to reach")


def main():
    parser = argparse.ArgumentParser(
        description="Run a corpus of scripted sessions with two builds and compare "
                    "their output, exit status and files byte for byte.")
    parser.add_argument("old", type=Path, nargs="?", metavar="OLD_BUILD_DIR")
    parser.add_argument("new", type=Path, nargs="?", metavar="NEW_BUILD_DIR")
    parser.add_argument("--edition", choices=["varnock", "varnockw", "both"], default="both")
    parser.add_argument("--keep", type=Path, metavar="DIR",
                        help="keep the run directories, streams and inputs in DIR")
    parser.add_argument("-j", type=int, default=8, metavar="N", dest="jobs",
                        help="sessions run in parallel (default 8)")
    parser.add_argument("--list", action="store_true", help="list the corpus and stop")
    parser.add_argument("--mask-addresses", action="store_true",
                        help="compare run-time error reports without their code address, "
                             "which moves whenever the code changes")
    args = parser.parse_args()
    global MASK_ADDRESSES
    MASK_ADDRESSES = args.mask_addresses
    editions = [EDITIONS[args.edition]] if args.edition != "both" else list(EDITIONS.values())

    if args.list:
        list_corpus(editions)
        return 0
    if args.new is None:
        parser.error("name the old and the new build directory")
    if args.jobs < 1:
        parser.error("-j needs 1 or more")
    old_build, new_build = args.old.resolve(), args.new.resolve()
    for build in (old_build, new_build):
        for ed in editions:
            if not os.access(build / ed.name, os.X_OK):
                sys.exit(f"compare_builds: no executable {build / ed.name}")
    keep = args.keep.resolve() if args.keep else None
    if keep is not None:
        prepare_keep(keep)

    if not steady_addresses():
        print("compare_builds: address randomisation stays on; fault addresses inside "
              "shared libraries may differ between starts", file=sys.stderr)
    jobs = [(s, e) for e in editions for s in CORPUS]
    width = max(len(s.name) for s in CORPUS)
    same = different = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = pool.map(lambda job: compare_one(*job, old_build, new_build, keep), jobs)
        for (sess, ed), (ok, line) in zip(jobs, results):
            print(f"{ed.name:<8}  {sess.name:<{width}}  {line}", flush=True)
            same += ok
            different += not ok
    print(f"{same} sessions same, {different} different")
    return 0 if different == 0 else 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    except BrokenPipeError:  # the report piped into `head`, say
        sys.exit(1)
