#!/usr/bin/env bash
# Checks the installation and the Debian packages: builds the release preset (every target),
# installs the programs into a DESTDIR and checks the tree and its validators, runs the installed
# velmar-cli and velmar-sim with a fresh HOME, builds the .deb files with CPack, runs lintian on
# them, installs them with apt-get and runs the installed velmar-cli; the packages are removed
# again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
# Every target, tests and benchmarks included, as the README's "Building by hand" does: an
# optimised build warns where the debug build does not.
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"

work=$(mktemp -d)
chmod 755 "$work"
sim=""
cleanup() {
    [ -n "$sim" ] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package-test: $*" >&2; exit 1; }

# 1. The installed tree.
dest=$work/dest
DESTDIR=$dest cmake --install build/release --prefix /usr >/dev/null
for f in usr/bin/velmar usr/bin/velmar-cli usr/bin/velmar-sim usr/bin/lumora-check \
         usr/bin/LumoraMenuLauncher \
         usr/share/applications/org.tervane.velmar.desktop \
         usr/share/metainfo/org.tervane.velmar.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/org.tervane.velmar.svg \
         usr/share/icons/hicolor/48x48/apps/org.tervane.velmar.png \
         usr/share/man/man1/velmar.1.gz usr/share/man/man1/velmar-cli.1.gz \
         usr/share/man/man1/velmar-sim.1.gz usr/share/man/man1/lumora-check.1.gz \
         usr/share/man/man1/LumoraMenuLauncher.1.gz \
         usr/share/doc/velmar/copyright usr/share/doc/lumora-menu-launcher/copyright; do
    [ -e "$dest/$f" ] || fail "missing $f"
done
for f in "$dest"/usr/bin/*; do
    [ "$(stat -c %a "$f")" = 755 ] || fail "$f is not mode 755"
done
bad=$(find "$dest/usr/share" -type f ! -perm 644 ! -name '*.sh' -print)
[ -z "$bad" ] || fail "not mode 644: $bad"
desktop-file-validate "$dest/usr/share/applications/org.tervane.velmar.desktop"
appstreamcli validate --no-net --pedantic "$dest/usr/share/metainfo/org.tervane.velmar.metainfo.xml"
for page in "$dest"/usr/share/man/man1/*.1.gz; do
    warnings=$(man -l --warnings=all "$page" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "man page $page: $warnings"
done

bash "$dest/usr/share/lumora/make-disc.sh" "$work/disc" >/dev/null
[ -x "$work/disc/LumoraMenuLauncher" ] && [ -f "$work/disc/autorun.inf" ] &&
    [ -f "$work/disc/qt.conf" ] && [ -f "$work/disc/lumora/lib/libQt6Core.so.6" ] &&
    [ -f "$work/disc/lumora/plugins/platforms/libqxcb.so" ] ||
    fail "the installed make-disc.sh made no disc with its runtime"

# 2. The installed programs with a fresh HOME, as a user who cannot write beside them: the
# settings land in ~/.config/velmar.
home=$work/home
mkdir -p "$home"
chown nobody "$home" 2>/dev/null || true
# A command line prefix rather than a function alone: started in the background, the prefix's
# process becomes the program itself, so $! is the program's and kill reaches it.
user_prefix=(env -i HOME="$home" PATH=/usr/bin:/bin)
if [ "$(id -u)" -eq 0 ]; then
    user_prefix=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${user_prefix[@]}")
fi
as_user() { "${user_prefix[@]}" "$@"; }
chmod -R go+rX "$dest"
as_user "$dest/usr/bin/velmar-cli" users first-admin >/dev/null
[ -f "$home/.config/velmar/PermissLevel.dll" ] || fail "first-admin did not write ~/.config/velmar"
[ ! -e "$dest/usr/bin/PermissLevel.dll" ] || fail "settings written beside the installed program"
"${user_prefix[@]}" "$dest/usr/bin/velmar-sim" --image velmar/samples/sample.bin \
    >"$work/sim.txt" 2>/dev/null &
sim=$!
for _ in $(seq 100); do
    [ -s "$work/sim.txt" ] && break
    sleep 0.1
done
port=$(head -n 1 "$work/sim.txt")
as_user "$dest/usr/bin/velmar-cli" read --port "$port" "$home/radio.bin" >/dev/null
cmp -s <(as_user "$dest/usr/bin/velmar-cli" show "$home/radio.bin") \
       <(build/release/bin/velmar-cli show velmar/samples/sample.bin) ||
    fail "the installed programs did not read the simulated radio"
kill "$sim"; wait "$sim" 2>/dev/null || true; sim=""

# 3. The Debian packages.
rm -f build/release/*.deb
(cd build/release && cpack -G DEB >/dev/null)
debs=(build/release/velmar_*.deb build/release/lumora-menu-launcher_*.deb)
for deb in "${debs[@]}"; do
    [ -f "$deb" ] || fail "CPack made no $deb"
    echo "== lintian $(basename "$deb")"
    lintian --fail-on error --suppress-tags-from-file packaging/debian/lintian-overrides "$deb"
done

# 4. Installed with apt-get, as a user would, then removed again.
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
remove() { $sudo apt-get remove -y velmar lumora-menu-launcher >/dev/null 2>&1 || true; }
trap 'remove; cleanup' EXIT
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "$(realpath "${debs[0]}")" \
    "$(realpath "${debs[1]}")" >/dev/null
/usr/bin/velmar-cli --version
home2=$work/home2
mkdir -p "$home2"
env -i HOME="$home2" PATH=/usr/bin:/bin /usr/bin/velmar-cli users first-admin >/dev/null
[ -f "$home2/.config/velmar/PermissLevel.dll" ] || fail "the packaged velmar-cli wrote elsewhere"
[ ! -e /usr/bin/PermissLevel.dll ] || fail "the packaged velmar-cli wrote into /usr/bin"
echo "package-test: installation and packages checked"
