#!/usr/bin/env bash
# make-disc.sh OUT: assembles a disc folder in OUT from launcher/example-disc and the built
# LumoraMenuLauncher (from $LUMORA_BUILD_DIR, else build/release, else build/dev). An installed
# copy (PREFIX/share/lumora/make-disc.sh) takes the example disc beside it and the program from
# PREFIX/bin.
# Try it:  bash scripts/make-disc.sh /tmp/disc && /tmp/disc/autorun.sh
set -euo pipefail
if [ $# -ne 1 ] || [ -z "$1" ]; then
    echo "usage: make-disc.sh OUT" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
out=$1

if [ -d "$here/example-disc" ]; then
    disc=$here/example-disc
    places=(${LUMORA_BUILD_DIR:+"$LUMORA_BUILD_DIR"} "$(dirname "$(dirname "$here")")")
else
    root=$(dirname "$here")
    disc=$root/launcher/example-disc
    places=(${LUMORA_BUILD_DIR:+"$LUMORA_BUILD_DIR"} "$root/build/release" "$root/build/dev")
fi

program=""
for dir in "${places[@]}"; do
    if [ -x "$dir/bin/LumoraMenuLauncher" ]; then
        program="$dir/bin/LumoraMenuLauncher"
        break
    fi
done
if [ -z "$program" ]; then
    echo "make-disc.sh: LumoraMenuLauncher is not built; run: cmake --preset release &&" \
        "cmake --build --preset release --target LumoraMenuLauncher" >&2
    exit 1
fi

mkdir -p "$out"
cp -R "$disc/." "$out/"
install -m 0755 "$program" "$out/LumoraMenuLauncher"
chmod 0755 "$out/autorun.sh"
echo "disc folder: $out (program from $program)"
