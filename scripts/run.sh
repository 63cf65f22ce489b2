#!/usr/bin/env bash
# The main job, for trying the programs: installs what is missing, builds the release preset,
# then shows the sample radio image with velmar-cli.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

cli=build/release/velmar/cli/velmar-cli
"$cli" show velmar/samples/sample.bin
