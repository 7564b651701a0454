#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds
# (default 60) from its seed corpus. Usage: tests/fuzz/run_fuzz.sh [seconds]
set -euo pipefail
seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$root/build-fuzz"
mkdir -p "$out"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/src" -I"$root/tests" -I"$here")

clang++ "${flags[@]}" -o "$out/fuzz_data_matrix" "$here/fuzz_data_matrix.cpp" "$here/fuzz_stops.cpp" \
  "$root/src/data/data_matrix_file.cpp" "$root/src/base/number_syntax.cpp" "$root/src/base/keyboard.cpp"
clang++ "${flags[@]}" -o "$out/fuzz_keyboard_numbers" "$here/fuzz_keyboard_numbers.cpp" \
  "$root/tests/helpers/script_console.cpp" "$here/fuzz_stops.cpp" "$root/src/base/number_syntax.cpp" "$root/src/base/keyboard.cpp"

for target in data_matrix keyboard_numbers; do
  work="$out/corpus_$target"
  mkdir -p "$work"
  cp "$here/corpus/$target/"* "$work/"
  echo "== fuzz_$target for ${seconds}s"
  (cd "$out" && "./fuzz_$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$work" 2>&1 | \
    grep -E '^(#|INFO: seed|stat::number_of_executed_units|stat::new_units_added|Done|==.*ERROR|SUMMARY)' | tail -6)
done
