#!/usr/bin/env bash
# The link under load: with every core kept busy, 50 reads and 50 writes (READS, WRITES
# override) of velmar-cli against a velmar-sim paced at 9600 baud must all succeed. Release
# build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target velmar-cli velmar-sim
bin=build/release/bin
python3 velmar/tests/link/link_soak.py --cli "$bin/velmar-cli" --sim "$bin/velmar-sim" \
    --image velmar/samples/sample.bin --load --reads "${READS:-50}" --writes "${WRITES:-50}" \
    ${SEED:+--seed "$SEED"}
