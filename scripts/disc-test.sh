#!/usr/bin/env bash
# disc-test.sh: makes the example disc with make-disc.sh and starts its autorun.sh in a root
# file system that holds only the baseline desktop (Debian packages unpacked into a folder; no
# Qt), against an Xvfb display shared into it, then checks that the menu window appears. It
# runs again with a baseline library removed and with the disc made for another machine type,
# and checks autorun.sh's message. It prints the runtime's size and the time from start to the
# window on the display, from the disc and with the system's Qt (figures, not limits).
#
# Needs root (chroot, a private mount namespace), Xvfb, xwininfo and the Debian archive; the
# root and the packages stay in build/disc-root (DISC_ROOT overrides) and are reused.
# The program comes from $LUMORA_BUILD_DIR, else build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

build=${LUMORA_BUILD_DIR:-$repo/build/release}
if [ ! -x "$build/bin/LumoraMenuLauncher" ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target LumoraMenuLauncher -j "$(nproc)"
fi
work=${DISC_ROOT:-$repo/build/disc-root}
root=$work/root
fail() {
    echo "disc-test: FAIL: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || fail "needs root for chroot and mounts"

# The baseline desktop of README.md ("A disc that runs without Qt"), with a shell and the
# tools autorun.sh uses.
packages=(
    libc6 libc-bin libgcc-s1 gcc-12-base bash dash coreutils sed grep
    libacl1 libattr1 libtinfo6 libselinux1 libpcre2-8-0 zlib1g
    libx11-6 libx11-data libx11-xcb1 libxau6 libxdmcp6 libbsd0 libmd0
    libxcb1 libxcb-xkb1 libxcb-randr0 libxcb-render0 libxcb-shape0 libxcb-shm0 libxcb-sync1
    libxcb-xfixes0 libxkbcommon0 libxkbcommon-x11-0 xkb-data
    libfontconfig1 fontconfig-config fonts-dejavu-core libfreetype6 libpng16-16 libbrotli1
    libexpat1 libbz2-1.0
    libglib2.0-0 libffi8 libmount1 libblkid1
    libdbus-1-3 libsystemd0 libcap2 libgcrypt20 libgpg-error0 liblzma5 liblz4-1 libzstd1 libuuid1
)
stamp=$(printf '%s\n' "${packages[@]}" | sha256sum | cut -c 1-16)
if [ "$(cat "$work/stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "disc-test: unpacking the baseline root in $root"
    rm -rf "$work"
    mkdir -p "$work/debs" "$root"
    if ! (cd "$work/debs" && apt-get download "${packages[@]}" >/dev/null); then
        apt-get update >/dev/null
        (cd "$work/debs" && apt-get download "${packages[@]}" >/dev/null)
    fi
    for deb in "$work"/debs/*.deb; do
        dpkg-deb -x "$deb" "$root"
    done
    # What the packages' scripts would do: the shell link, the library cache, folders.
    ln -sf dash "$root/bin/sh"
    mkdir -p "$root/tmp" "$root/proc" "$root/dev" "$root/tmp/.X11-unix" "$root/usr/local/bin"
    chmod 1777 "$root/tmp"
    chroot "$root" /sbin/ldconfig
    ! ls "$root"/usr/lib/*/libQt6* >/dev/null 2>&1 || fail "the baseline root holds Qt"
    echo "$stamp" >"$work/stamp"
fi

disc=$root/disc
rm -rf "$disc"
LUMORA_BUILD_DIR=$build bash scripts/make-disc.sh "$disc" | tail -n 1
runtime_kb=$(du -sk "$disc/lumora" | cut -f1)
program_kb=$(du -sk "$disc/LumoraMenuLauncher" | cut -f1)

# A notification tool that records what it was asked to show.
cat >"$root/usr/local/bin/notify-send" <<'EOF'
#!/bin/sh
printf '%s\n' "$@" >>/tmp/notified
EOF
chmod 0755 "$root/usr/local/bin/notify-send"

# Xvfb picks a free display itself and writes its number to descriptor 3, so a display left
# over from another run can never be taken for ours. Without -noreset the server resets each
# time its last client (one of our xwininfo probes) leaves, and a program connecting during the
# reset is refused: "could not connect to display".
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 3>"$work/display" &
xvfb=$!
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill -- "-$pid" 2>/dev/null || true
    done
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT
display=
for _ in $(seq 300); do
    [ -s "$work/display" ] && display=:$(head -n 1 "$work/display") &&
        xwininfo -display "$display" -root >/dev/null 2>&1 && break
    display=
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
[ -n "$display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
# What the display server said, when a later step finds no window.
display_state() {
    if kill -0 "$xvfb" 2>/dev/null; then echo "Xvfb on $display is running"; else
        echo "Xvfb on $display has ended: $(tail -n 5 "$work/xvfb.log")"; fi
}
# The example disc's window title, or the caption the window has before the project's title.
title='"(Tervane T10 - Disc Menu|Select your action...)"'

now_ms() { date +%s%3N; }
# Waits for the menu's window on the display; sets waited_ms to the milliseconds since
# start_ms, or fails.
wait_for_window() {
    local start_ms=$1 pid=$2
    for _ in $(seq 1200); do
        if xwininfo -display "$display" -root -tree 2>/dev/null | grep -Eq "$title"; then
            waited_ms=$(($(now_ms) - start_ms))
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.02
    done
    return 1
}
# Ends the session that $1 leads (the menu and its shell), by force after a few seconds.
stop() {
    kill -TERM -- "-$1" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL -- "-$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    pids=()
    for _ in $(seq 100); do
        xwininfo -display "$display" -root -tree 2>/dev/null | grep -Eq "$title" || return 0
        sleep 0.05
    done
}

# autorun.sh in the root: only the display's socket and /proc (for the program's own path)
# are shared, in a mount namespace of its own that goes away with it.
in_root() {
    exec setsid unshare --mount --fork sh -c '
        mount -t proc proc "$0/proc" && mount --bind /tmp/.X11-unix "$0/tmp/.X11-unix" &&
        mount --bind /dev "$0/dev" &&
        exec chroot "$0" env -i DISPLAY="$1" HOME=/tmp PATH=/usr/local/bin:/usr/bin:/bin "$2"' \
        "$root" "$display" "$@"
}

runs=${DISC_TEST_RUNS:-3}
disc_ms=()
for _ in $(seq "$runs"); do
    rm -f "$root/tmp/notified"
    start=$(now_ms)
    (in_root /disc/autorun.sh) >"$work/run.log" 2>&1 &
    pid=$!
    pids=("$pid")
    wait_for_window "$start" "$pid" || {
        cat "$work/run.log" >&2
        fail "the menu window did not appear from the disc in the baseline root ($(display_state))"
    }
    disc_ms+=("$waited_ms")
    stop "$pid"
done
[ ! -s "$root/tmp/notified" ] || fail "autorun.sh notified on a good start: $(cat "$root/tmp/notified")"

# The same menu with the build's program, which uses this machine's Qt.
rm -rf "$work/system-disc"
cp -R launcher/example-disc "$work/system-disc"
cp "$build/bin/LumoraMenuLauncher" "$work/system-disc/"
system_ms=()
for _ in $(seq "$runs"); do
    start=$(now_ms)
    setsid env DISPLAY="$display" "$work/system-disc/LumoraMenuLauncher" >"$work/system.log" 2>&1 &
    pid=$!
    pids=("$pid")
    wait_for_window "$start" "$pid" || {
        cat "$work/system.log" >&2
        fail "the menu window did not appear with the system's Qt ($(display_state))"
    }
    system_ms+=("$waited_ms")
    stop "$pid"
done

# A baseline library missing: autorun.sh names it instead of failing silently.
lib=$(find "$root/usr/lib" -name 'libxkbcommon-x11.so.0*' -type f | head -n 1)
[ -n "$lib" ] || fail "no libxkbcommon-x11 in the root"
# Out of the library folder: ldconfig would take any lib*.so* name there.
mv "$lib" "$work/removed.so"
chroot "$root" /sbin/ldconfig
rm -f "$root/tmp/notified"
status=0
timeout 60 bash -c "$(declare -f in_root); root=$root display=$display; in_root /disc/autorun.sh" \
    >"$work/missing.log" 2>&1 || status=$?
mv "$work/removed.so" "$lib"
chroot "$root" /sbin/ldconfig
[ "$status" -ne 0 ] || fail "autorun.sh exited 0 without a library"
grep -q 'libxkbcommon-x11.so.0' "$root/tmp/notified" ||
    fail "no notification naming the missing library: $(cat "$root/tmp/notified" 2>/dev/null)"
grep -q 'libxkbcommon-x11.so.0' "$work/missing.log" || fail "the message is not on stderr"

# A disc made for another machine type.
sed -i 's/^arch=.*/arch=riscv64/' "$disc/lumora/requires"
rm -f "$root/tmp/notified"
status=0
timeout 60 bash -c "$(declare -f in_root); root=$root display=$display; in_root /disc/autorun.sh" \
    >"$work/arch.log" 2>&1 || status=$?
[ "$status" -ne 0 ] && grep -q 'made for riscv64 computers' "$root/tmp/notified" ||
    fail "no message for another machine type: $(cat "$work/arch.log")"

echo "disc-test: runtime $((runtime_kb / 1024)) MB (lumora/), program $((program_kb)) KB stripped"
echo "disc-test: start to the menu window on the display, ms: from the disc in the baseline" \
    "root ${disc_ms[*]}; with the system's Qt ${system_ms[*]}"
echo "disc-test: PASS"
