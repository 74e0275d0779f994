#!/usr/bin/env bash
# Builds the recipe-file fuzz target with clang, replays the kept inputs, then fuzzes for
# ${ZELMORA_FUZZ_SECONDS:-60} seconds from the committed corpus. New findings go to build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DZELMORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
fuzzer="$build/tests/fuzz/fuzz_recipefile"

# Earlier crashes first: each must now pass.
for input in tests/fuzz/regressions/*; do
    [ "$(basename "$input")" = README ] && continue
    "$fuzzer" "$input" >/dev/null 2>&1 || { echo "fuzz regression fails again: $input"; exit 1; }
done

work="$build/corpus"
mkdir -p "$work" "$build/findings"
"$fuzzer" -max_total_time="${ZELMORA_FUZZ_SECONDS:-60}" -max_len=70000 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/findings/" -print_final_stats=1 "$work" tests/fuzz/corpus 2>&1 | grep -E '^(Done|stat::number_of_executed_units|==|SUMMARY)' || true
# The fuzzer exits non-zero on a finding, which pipefail passes through.
ls "$build/findings" | grep -q . && { echo "fuzzing found a failing input in $build/findings"; exit 1; }
echo "fuzz: no failures"
