#!/usr/bin/env bash
# Long form of the link's soak: 500 (CYCLES overrides) read, write and write-and-verify cycles
# of velmar-cli against velmar-sim with fault switches chosen at random per cycle (SEED repeats
# a run), then 50 (WINDOW_CYCLES) reads and writes through the window. Prints the outcomes and
# the peak resident memory and open descriptors of the first and last cycles. Release build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target velmar-cli velmar-sim ui_window_soak_test
bin=build/release/bin
python3 velmar/tests/link/link_soak.py --cli "$bin/velmar-cli" --sim "$bin/velmar-sim" \
    --image velmar/samples/sample.bin --cycles "${CYCLES:-500}" ${SEED:+--seed "$SEED"}
QT_QPA_PLATFORM=offscreen VELMAR_WINDOW_SOAK_CYCLES=${WINDOW_CYCLES:-50} "$bin/ui_window_soak_test"
