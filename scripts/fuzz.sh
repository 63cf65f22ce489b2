#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build for the given number of seconds (default 30),
# starting from its seed corpus under */tests/fuzz/<target>/ when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shopt -s nullglob
targets=(build/fuzz/fuzz/fuzz_*)
if ((${#targets[@]} == 0)); then
    echo "no fuzz targets built" >&2
    exit 1
fi
for target in "${targets[@]}"; do
    name=$(basename "$target")
    work=build/fuzz/corpus/$name
    mkdir -p "$work"
    seeds=(*/tests/fuzz/"${name#fuzz_}")
    echo "== $name: ${seconds}s"
    "$target" -max_total_time="$seconds" -print_final_stats=0 "$work" "${seeds[@]}" \
        > "build/fuzz/$name.log" 2>&1 || { tail -n 50 "build/fuzz/$name.log"; exit 1; }
    grep -E '^Done|#[0-9]+.*DONE' "build/fuzz/$name.log" | tail -n 1 || true
done
echo "fuzzing: ${#targets[@]} targets ran ${seconds}s each without a finding"
