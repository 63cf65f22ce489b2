#!/usr/bin/env bash
# The main job, for trying the programs without a radio: installs what is missing, builds the
# release preset, gives a fresh installation its first Admin account (the password is printed
# once), starts the simulated radio with the sample configuration, reads it over a
# pseudo-terminal with velmar-cli and shows what was read.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

bin=build/release/bin
"$bin/velmar-cli" users first-admin

work=$(mktemp -d)
"$bin/velmar-sim" --image velmar/samples/sample.bin >"$work/sim.txt" &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -s "$work/sim.txt" ] && break
    sleep 0.1
done
port=$(head -n 1 "$work/sim.txt")
echo "Simulated radio on $port"

"$bin/velmar-cli" read --port "$port" "$work/radio.bin"
"$bin/velmar-cli" show "$work/radio.bin"
