#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build (or the named ones) for the given number of seconds
# each (default 30), starting from its seed corpus under */tests/fuzz/<target>/ when there is
# one, and prints each target's figures (runs, coverage, corpus).
#   scripts/fuzz.sh [SECONDS] [TARGET...]      e.g. scripts/fuzz.sh 600 icon_file
# An input that crashes, leaks, or takes longer than 10 s is a finding: the run stops there and
# the input is kept under build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
shopt -s nullglob
targets=()
if (($# > 0)); then
    for name in "$@"; do targets+=("build/fuzz/fuzz/fuzz_${name#fuzz_}"); done
else
    targets=(build/fuzz/fuzz/fuzz_*)
fi
if ((${#targets[@]} == 0)); then
    echo "no fuzz targets built" >&2
    exit 1
fi
mkdir -p build/fuzz/findings
for target in "${targets[@]}"; do
    name=$(basename "$target")
    work=build/fuzz/corpus/$name
    mkdir -p "$work"
    seeds=(*/tests/fuzz/"${name#fuzz_}")
    # Programs and projects come large: the readers must stay quick on a file of a megabyte.
    max_len=16384
    case "$name" in
    fuzz_icon_file | fuzz_project_load) max_len=1048576 ;;
    esac
    echo "== $name: ${seconds}s, inputs up to $max_len bytes"
    "$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
        -artifact_prefix=build/fuzz/findings/"$name"- "$work" "${seeds[@]}" \
        > "build/fuzz/$name.log" 2>&1 || { tail -n 50 "build/fuzz/$name.log"; exit 1; }
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build/fuzz/$name.log")
    line=$(grep -E '^#[0-9]+' "build/fuzz/$name.log" | tail -n 1 || true)
    cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$line")
    corpus=$(sed -n 's/.*corp: \([0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p' <<<"$line")
    echo "   ${runs:-?} runs, coverage ${cov:-?} edges, corpus ${corpus:-?}, no finding"
done
echo "fuzzing: ${#targets[@]} targets ran ${seconds}s each without a finding"
