#!/usr/bin/env bash
# The main job, for trying the programs without a radio: installs what is missing, builds the
# release preset, gives a fresh installation its first Admin account (the password is printed
# once) and starts the simulated radio with the sample configuration on a pseudo-terminal.
# With a display (DISPLAY or WAYLAND_DISPLAY) it opens the window program against it: the
# terminal is written into "SerialPort.dll" for the run (the previous file comes back at the
# end), so the light turns green and Read fills the window. Without a display it reads the
# radio with velmar-cli and shows what was read.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
# Only the programs the run needs, not the tests and tools.
cmake --build --preset release -j "$(nproc)" --target velmar velmar-cli velmar-sim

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

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    # The settings folder the programs use: VELMAR_CONFIG_DIR, else the (writable) bin folder.
    settings=${VELMAR_CONFIG_DIR:-$bin}/SerialPort.dll
    if [ -e "$settings" ]; then
        cp -p "$settings" "$work/SerialPort.dll.saved"
    fi
    trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null
          if [ -e "$work/SerialPort.dll.saved" ]; then mv -f "$work/SerialPort.dll.saved" "$settings"
          else rm -f "$settings"; fi
          rm -rf "$work"' EXIT
    printf '[SerialPort]\nComPort=%s\nBaud Rate=9600\n' "$port" >"$settings.tmp"
    mv -f "$settings.tmp" "$settings"
    echo "Opening Velmar: sign in, wait for the green light, then Program > Read"
    "$bin/velmar"
    exit 0
fi

"$bin/velmar-cli" read --port "$port" "$work/radio.bin"
"$bin/velmar-cli" show "$work/radio.bin"
