#!/usr/bin/env python3
"""Check a tidy CSV of varnock against the results file of the same runs.

    python3 csv_check.py RESULTS_FILE CSV_FILE

The results file is read as a person reads it: its table titles, row labels,
column headings and row names give the place of every printed number. The CSV
is read with the csv module. Each CSV row must name the same place as the
printed number in the same position, and its value, at full precision, must
round to the printed text: it lies within half a unit of the printed last
decimal. An aspatial row's count of present cells is printed in a column of
its own by the binary64 analysis; the classic analysis, which prints none,
has every cell present: rows x columns of the run summary. The z-statistics of spatial lag 0 of the purely spatial tables (whose
coefficient and partial are 1 by definition) are printed but not in the CSV.

Each run begins with its parameter rows (analysis "run"): PARAMETERS in this
order, once each, its rows, columns and times those of the run summary. A run
is told by its id, the same in all its rows and different from every other
run's. No (run, analysis, time, temporal_lag, spatial_lag, statistic) occurs
twice.

Where the header has a date column after the time (a run whose times are
dates), each row with a time has a date there and no other row has one; the
rows of the lags' distances (analysis "lags") are not printed and are left
aside.

Prints "N numbers agree" and exits 0, or names the first difference and
exits 1.
"""

import csv
import re
import sys
from decimal import Decimal

HEADER = ["run", "analysis", "time", "temporal_lag", "spatial_lag", "statistic", "value"]
# A field grows when its number is wider than the field, and then touches the
# number before it; each field's number of decimals tells where it ends.
ASPATIAL_ROW = re.compile(
    r"^\s*(\d+)\s*(-?\d+\.\d{4})\s*(-?\d+\.\d{2})\s*(-?\d+\.\d{2})\s*(-?\d+\.\d{2})"
    r"(?:\s+(\d+))?\s*$")
COEFFICIENT = re.compile(r"-?\d+\.\d{4}")
SUMMARY_RULE = "*" * 74

SPACE_TIME_TITLES = {
    "SPATIO-TEMPORAL AUTOCORRELATION COEFFICIENTS": "coefficient",
    "Z-STATISTICS FOR AUTOCORRELATION COEFFICIENTS": "z",
    "PARTIAL AUTOCORRELATIONS": "partial",
    "Z-STATISTICS FOR PARTIAL AUTOCORRELATIONS": "partial_z",
}
SPATIAL_ROW_NAMES = {
    "Autocorrelations": "coefficient",
    "z-statistics": "z",
    "Partials": "partial",
    "z statistics": "partial_z",
}
ASPATIAL_STATISTICS = ["mean", "variance", "variance_mean_ratio", "sum_of_squares"]
PARAMETERS = ["data", "title", "rows", "columns", "times", "pattern", "spatial_lag",
              "temporal_lag", "weights", "transform", "asymptote", "barriers", "temporal_diff",
              "spatial_diff", "null_model", "permutations", "seed", "centring",
              "weight_deviations", "arithmetic", "version"]
SIZES = {
    "rows": re.compile(r"^Number of lattice rows += +(\d+)$"),
    "columns": re.compile(r"^Number of lattice columns = +(\d+)$"),
    "times": re.compile(r"^Number of sample times += +(\d+)$"),
}


def printed_numbers(text):
    """The printed numbers in order: (run, analysis, time, temporal_lag,
    spatial_lag, statistic, printed text), empty strings where no place."""
    numbers = []
    sizes = []  # per run: the rows, columns and times of its run summary
    pending = {}  # those of the run summary above the rule that ends it
    run = 0
    table = None  # ("aspatial" | "aspatial_differenced" | "space_time" | "spatial", ...)
    statistic = None
    time = ""
    lags = []

    def add(analysis, t, k, l, stat, value):
        if analysis == "spatial" and l == "0" and stat in ("z", "partial_z"):
            return
        numbers.append((str(run), analysis, t, k, l, stat, value))

    for line in text.split("\n"):
        stripped = line.strip()
        words = stripped.split()
        if stripped == SUMMARY_RULE:
            run += 1
            table = None
            sizes.append(pending)
            pending = {}
            continue
        for name, pattern in SIZES.items():
            m = pattern.match(stripped)
            if m:
                pending.setdefault(name, m.group(1))
        if stripped == "ASPATIAL STATISTICS WITHOUT DIFFERENCING":
            table = "aspatial"
            continue
        if stripped == "ASPATIAL STATISTICS WITH DIFFERENCING":
            table = "aspatial_differenced"
            continue
        if stripped in SPACE_TIME_TITLES:
            table, statistic = "space_time", SPACE_TIME_TITLES[stripped]
            continue
        m = re.match(r"^SPATIAL AUTOCORRELATION COEFFICIENTS FOR TIME = +(\d+)$", stripped)
        if m:
            table, time = "spatial", m.group(1)
            continue
        if stripped == "Numerical check of trace(rp):":
            table = "trace"
            continue
        if table is None or not words:
            continue
        if table in ("aspatial", "aspatial_differenced"):
            m = re.match(r"^Grand (Mean|mean|var) += +(\S+)$", stripped)
            if m:
                stat = "grand_variance" if m.group(1) == "var" else "grand_mean"
                add(table, "", "", "", stat, m.group(2))
            else:
                m = ASPATIAL_ROW.match(line)
                if m:
                    for stat, value in zip(ASPATIAL_STATISTICS, m.groups()[1:5]):
                        add(table, m.group(1), "", "", stat, value)
                    cells = m.group(6)
                    if cells is None:
                        # The sizes of the latest run summary that printed them.
                        known = next((s for s in reversed(sizes) if s), {})
                        cells = str(int(known["rows"]) * int(known["columns"]))
                    add(table, m.group(1), "", "", "present_cells", cells)
            continue
        if table == "trace":
            m = re.match(r"^(Actual|Computed) trace = (\S+)$", stripped)
            if m:
                stat = "trace_actual" if m.group(1) == "Actual" else "trace_expected"
                add("space_time", "", "", "", stat, m.group(2))
            continue
        # A coefficient table: the heading's line of spatial lag orders (whole
        # numbers only), then rows of decimals.
        if all(w.isdigit() for w in words):
            lags = words
            continue
        if table == "space_time":
            # The temporal lag order in 4 characters, 4 blanks, the values.
            values = COEFFICIENT.findall(line[8:])
            if values:
                for l, value in zip(lags, values):
                    add("space_time", "", line[:4].strip(), l, statistic, value)
        else:
            # 8 blanks, the values, the row name.
            m = re.match(r"^ {8}([-\d. ]+?) +([A-Za-z].*)$", line)
            if m:
                for l, value in zip(lags, COEFFICIENT.findall(m.group(1))):
                    add("spatial", time, "", l, SPATIAL_ROW_NAMES[m.group(2)], value)
    return numbers, sizes


def agrees(full, printed):
    if "." not in printed:
        return Decimal(full) == Decimal(printed)
    decimals = len(printed.split(".")[1])
    half_unit = Decimal(1).scaleb(-decimals) / 2
    return abs(Decimal(full) - Decimal(printed)) <= half_unit


def main():
    results_path, csv_path = sys.argv[1], sys.argv[2]
    with open(results_path, encoding="latin-1") as f:
        expected, sizes = printed_numbers(f.read())
    with open(csv_path, newline="") as f:
        rows = list(csv.reader(f))
    dated = HEADER[:3] + ["date"] + HEADER[3:]
    if not rows or rows[0] not in (HEADER, dated):
        print(f"the header is {rows[:1]}, not {HEADER} or {dated}")
        return 1
    if rows[0] == dated:
        for i, row in enumerate(rows[1:], start=2):
            if len(row) == len(dated) and (row[2] == "") != (row[3] == ""):
                print(f"CSV line {i}: the time {row[2]!r} and the date {row[3]!r} go together")
                return 1
        rows = [row[:3] + row[4:] for row in rows]
    rows = [row for row in rows[1:] if row[1] != "lags"]
    keys = set()
    for i, row in enumerate(rows, start=2):
        if tuple(row[:6]) in keys:
            print(f"CSV line {i}: the key {row[:6]} occurs twice")
            return 1
        keys.add(tuple(row[:6]))
    # The parameter rows of each run, and its id in place of its number.
    ids = []
    tables = []
    for i, row in enumerate(rows, start=2):
        if row[1] == "run":
            if not ids or ids[-1][0] != row[0]:
                if row[0] in (run_id for run_id, _ in ids):
                    print(f"CSV line {i}: the run id {row[0]} is that of an earlier run")
                    return 1
                ids.append((row[0], {}))
            if row[2:5] != ["", "", ""]:
                print(f"CSV line {i}: a parameter row with a time or a lag: {row}")
                return 1
            ids[-1][1][row[5]] = row[6]
            if list(ids[-1][1]) != PARAMETERS[:len(ids[-1][1])]:
                print(f"CSV line {i}: parameters {list(ids[-1][1])}, not in the order {PARAMETERS}")
                return 1
            continue
        if not ids or row[0] != ids[-1][0]:
            print(f"CSV line {i}: run {row[0]} has no parameter rows before it")
            return 1
        tables.append([str(len(ids))] + row[1:])
    for number, (run_id, parameters) in enumerate(ids, start=1):
        if list(parameters) != PARAMETERS:
            print(f"run {run_id}: parameters {list(parameters)}, not {PARAMETERS}")
            return 1
        summary = sizes[number - 1] if number <= len(sizes) else {}
        for name in SIZES:
            if summary.get(name) != parameters[name]:
                print(f"run {run_id}: {name} {parameters[name]}, the run summary {summary.get(name)}")
                return 1
    rows = tables
    if len(rows) != len(expected):
        print(f"{len(rows)} CSV rows, {len(expected)} printed numbers")
        return 1
    for i, (row, want) in enumerate(zip(rows, expected), start=2):
        if tuple(row[:6]) != want[:6]:
            print(f"CSV line {i}: place {row[:6]}, the results file prints {list(want)}")
            return 1
        if not agrees(row[6], want[6]):
            print(f"CSV line {i}: value {row[6]} does not round to the printed {want[6]}")
            return 1
    print(f"{len(rows)} numbers agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
