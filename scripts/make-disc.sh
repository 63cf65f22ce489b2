#!/usr/bin/env bash
# make-disc.sh [--from DIR] OUT: assembles a disc folder in OUT that runs on a Linux desktop
# without Qt. It copies the author's folder DIR unchanged (the example disc when --from is not
# given), then adds a stripped LumoraMenuLauncher, autorun.sh, qt.conf and a private runtime in
# lumora/: the libraries the program and its Qt plugins need beyond the baseline desktop
# (lumora/lib) and the plugins (lumora/plugins). Every copied program and library finds the
# others through a run path relative to itself ($ORIGIN), so nothing depends on this machine's
# paths, and programs the menu starts do not see the runtime.
#
# The program comes from $LUMORA_BUILD_DIR, else build/release, else build/dev; an installed
# copy (PREFIX/share/lumora/make-disc.sh) takes PREFIX/bin/LumoraMenuLauncher and the example
# disc beside it. Qt's plugins are looked up beside the Qt library the program links
# ($QT_PLUGIN_DIR overrides). Needs: ldd, strip (binutils), patchelf.
# Try it:  bash scripts/make-disc.sh /tmp/disc && /tmp/disc/autorun.sh
set -euo pipefail

usage() {
    echo "usage: make-disc.sh [--from DIR] OUT" >&2
    exit 2
}
from=""
out=""
while [ $# -gt 0 ]; do
    case $1 in
    --from)
        [ $# -ge 2 ] && [ -n "$2" ] || usage
        from=$2
        shift 2
        ;;
    --from=*)
        from=${1#--from=}
        [ -n "$from" ] || usage
        shift
        ;;
    -h | --help)
        echo "usage: make-disc.sh [--from DIR] OUT"
        exit 0
        ;;
    -*) usage ;;
    *)
        [ -z "$out" ] || usage
        out=$1
        shift
        ;;
    esac
done
[ -n "$out" ] || usage
fail() {
    echo "make-disc.sh: $*" >&2
    exit 1
}

here=$(cd "$(dirname "$0")" && pwd)
if [ -d "$here/example-disc" ]; then
    example=$here/example-disc
    places=(${LUMORA_BUILD_DIR:+"$LUMORA_BUILD_DIR"} "$(dirname "$(dirname "$here")")")
else
    root=$(dirname "$here")
    example=$root/launcher/example-disc
    places=(${LUMORA_BUILD_DIR:+"$LUMORA_BUILD_DIR"} "$root/build/release" "$root/build/dev")
fi
disc=${from:-$example}
[ -d "$disc" ] || fail "$disc is not a folder"
[ -f "$disc/autorun.inf" ] || ls "$disc" | grep -qix 'autorun.inf' ||
    echo "make-disc.sh: warning: $disc has no autorun.inf; the menu will show nothing" >&2

for tool in ldd strip patchelf; do
    command -v "$tool" >/dev/null || fail "$tool is needed (Debian: apt-get install binutils patchelf)"
done

program=""
for dir in "${places[@]}"; do
    if [ -x "$dir/bin/LumoraMenuLauncher" ]; then
        program="$dir/bin/LumoraMenuLauncher"
        break
    fi
done
if [ -z "$program" ]; then
    fail "LumoraMenuLauncher is not built; run: cmake --preset release &&" \
        "cmake --build --preset release --target LumoraMenuLauncher"
fi

# "name path" for each library that FILE needs, as this machine resolves it; a library that is
# not found here cannot go on the disc either.
resolved() {
    local listing
    listing=$(ldd "$1") || fail "ldd cannot read $1"
    if grep -q 'not found' <<<"$listing"; then
        fail "$1 needs libraries this machine lacks: $(grep 'not found' <<<"$listing" | tr -s ' \t' ' ')"
    fi
    awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }' <<<"$listing"
}

# The baseline desktop supplies these; everything else goes on the disc. glibc; X11, xcb (the
# protocol libraries, not the xcb-util helpers) and xkbcommon; fontconfig and FreeType with
# what they link; GLib/GIO; D-Bus; and the libraries of every Debian minimal system.
in_baseline() {
    case $1 in
    ld-linux*.so* | libc.so.* | libm.so.* | libdl.so.* | libpthread.so.* | librt.so.* | \
        libresolv.so.* | libutil.so.* | libanl.so.* | libmvec.so.*) return 0 ;;
    libX11.so.* | libX11-xcb.so.* | libXau.so.* | libXdmcp.so.* | libxkbcommon.so.* | \
        libxkbcommon-x11.so.* | libbsd.so.* | libmd.so.*) return 0 ;;
    libxcb-icccm.so.* | libxcb-image.so.* | libxcb-keysyms.so.* | libxcb-render-util.so.* | \
        libxcb-util.so.* | libxcb-cursor.so.* | libxcb-ewmh.so.*) return 1 ;;
    libxcb.so.* | libxcb-*.so.*) return 0 ;;
    libfontconfig.so.* | libfreetype.so.* | libexpat.so.* | libpng16.so.* | libz.so.* | \
        libbrotli*.so.* | libbz2.so.*) return 0 ;;
    libglib-2.0.so.* | libgio-2.0.so.* | libgobject-2.0.so.* | libgmodule-2.0.so.* | \
        libffi.so.* | libpcre2-8.so.* | libmount.so.* | libblkid.so.* | libselinux.so.*) return 0 ;;
    libdbus-1.so.* | libsystemd.so.* | libcap.so.* | libgcrypt.so.* | libgpg-error.so.* | \
        liblzma.so.* | liblz4.so.* | libzstd.so.* | libuuid.so.*) return 0 ;;
    *) return 1 ;;
    esac
}

qtcore=$(resolved "$program" | awk '$1 ~ /^libQt6Core\.so/ { print $2 }')
[ -n "$qtcore" ] || fail "$program does not link Qt 6"
qtlibdir=$(dirname "$(readlink -f "$qtcore")")
plugindir=${QT_PLUGIN_DIR:-}
if [ -z "$plugindir" ]; then
    for candidate in "$qtlibdir/qt6/plugins" "$qtlibdir/../plugins" "$qtlibdir/qt6/../plugins"; do
        if [ -f "$candidate/platforms/libqxcb.so" ]; then
            plugindir=$(cd "$candidate" && pwd)
            break
        fi
    done
fi
[ -n "$plugindir" ] && [ -f "$plugindir/platforms/libqxcb.so" ] ||
    fail "no Qt X11 platform plugin (platforms/libqxcb.so) beside $qtcore; set QT_PLUGIN_DIR"

# The plugins the menu uses: X11 (and Wayland when this Qt has it), the picture readers of its
# backgrounds and icons, SVG icons, and composed keys for typing.
plugins=(platforms/libqxcb.so)
for wanted in platforms/libqwayland-*.so wayland-shell-integration/*.so \
    wayland-decoration-client/*.so wayland-graphics-integration-client/*.so \
    imageformats/libqjpeg.so imageformats/libqgif.so imageformats/libqico.so \
    imageformats/libqsvg.so iconengines/libqsvgicon.so \
    platforminputcontexts/libcomposeplatforminputcontextplugin.so; do
    for file in "$plugindir"/$wanted; do
        [ -f "$file" ] && plugins+=("${file#"$plugindir"/}")
    done
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
cp -R --preserve=mode,timestamps "$disc/." "$out/"
if [ -e "$out/autorun.sh" ] && ! cmp -s "$out/autorun.sh" "$example/autorun.sh"; then
    echo "make-disc.sh: note: the folder's autorun.sh is replaced by the one that starts the" \
        "disc's runtime" >&2
fi
install -m 0755 "$example/autorun.sh" "$out/autorun.sh"
runtime=$out/lumora
rm -rf "$runtime"
mkdir -p "$runtime/lib" "$runtime/plugins"

strip --strip-unneeded -o "$out/LumoraMenuLauncher" "$program"
chmod 0755 "$out/LumoraMenuLauncher"
patchelf --set-rpath '$ORIGIN/lumora/lib' "$out/LumoraMenuLauncher"

declare -A copied=()
gather() { # the libraries FILE needs that are not in the baseline, into lumora/lib
    local name path
    while read -r name path; do
        in_baseline "$name" && continue
        [ -n "${copied[$name]:-}" ] && continue
        copied[$name]=1
        cp -L "$path" "$runtime/lib/$name"
        chmod 0644 "$runtime/lib/$name"
        patchelf --set-rpath '$ORIGIN' "$runtime/lib/$name"
    done < <(resolved "$1")
}
gather "$program"
for plugin in "${plugins[@]}"; do
    mkdir -p "$runtime/plugins/$(dirname "$plugin")"
    cp -L "$plugindir/$plugin" "$runtime/plugins/$plugin"
    chmod 0644 "$runtime/plugins/$plugin"
    patchelf --set-rpath '$ORIGIN/../../lib' "$runtime/plugins/$plugin"
    gather "$plugindir/$plugin"
done

# Qt reads qt.conf beside the program; its paths are relative to the file's folder.
printf '[Paths]\nPrefix = lumora\nPlugins = plugins\n' >"$out/qt.conf"

# What autorun.sh checks before starting: the machine type and the oldest glibc that has every
# symbol version the disc's programs ask for.
arch=$(uname -m)
glibc=$(find "$out/LumoraMenuLauncher" "$runtime" -type f -exec objdump -T {} + 2>/dev/null |
    grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' | sort -t. -k1,1n -k2,2n -k3,3n -u | tail -n 1)
{
    echo "arch=$arch"
    echo "glibc=$glibc"
} >"$runtime/requires"

size=$(du -sk "$runtime" | cut -f1)
echo "disc folder: $out (program from $program; runtime $((size / 1024)) MB in lumora/," \
    "needs $arch and glibc $glibc or newer)"
