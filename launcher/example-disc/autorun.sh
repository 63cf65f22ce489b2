#!/bin/sh
# Started by desktops that follow the freedesktop autostart convention for removable media
# (they ask the user first). Runs the menu from the disc's own folder with the runtime in
# lumora/; when the menu cannot start here, tells the person why instead of failing silently.
dir=$(dirname "$0")
cd "$dir" || exit 1

# A desktop notification, else a dialog of a tool this machine has, else standard error.
tell() {
    title="Disc menu"
    echo "$title: $1" >&2
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        if command -v notify-send >/dev/null 2>&1; then
            notify-send --app-name="$title" "$title" "$1" 2>/dev/null && return
        fi
        if command -v zenity >/dev/null 2>&1; then
            zenity --error --title="$title" --text="$1" 2>/dev/null && return
        fi
        if command -v kdialog >/dev/null 2>&1; then
            kdialog --title "$title" --error "$1" 2>/dev/null && return
        fi
        if command -v xmessage >/dev/null 2>&1; then
            xmessage -center "$title: $1" 2>/dev/null && return
        fi
    fi
}
advice="You can still open the disc's files in your file manager."

required() { sed -n "s/^$1=//p" lumora/requires 2>/dev/null; }
want_arch=$(required arch)
here_arch=$(uname -m)
if [ -n "$want_arch" ] && [ "$want_arch" != "$here_arch" ]; then
    tell "The menu on this disc is made for $want_arch computers; this computer is $here_arch. $advice"
    exit 1
fi

# The dynamic loader names what is missing; ask it before the window would have to.
missing=""
if command -v ldd >/dev/null 2>&1; then
    for file in ./LumoraMenuLauncher lumora/plugins/platforms/libqxcb.so; do
        [ -f "$file" ] || continue
        found=$(ldd "$file" 2>&1 | sed -n 's/^[[:space:]]*\([^[:space:]]*\) => not found.*/\1/p')
        for name in $found; do
            case " $missing " in *" $name "*) ;; *) missing="$missing $name" ;; esac
        done
    done
fi
if [ -n "$missing" ]; then
    want_glibc=$(required glibc)
    tell "The menu cannot start: this computer lacks the libraries$missing. It needs an X11 desktop (with glibc ${want_glibc:-2.36} or newer, fontconfig, FreeType, GLib and D-Bus). $advice"
    exit 1
fi

log=$(mktemp "${TMPDIR:-/tmp}/lumora-menu.XXXXXX" 2>/dev/null) || log=""
if [ -z "$log" ]; then
    exec ./LumoraMenuLauncher "$@"
fi
./LumoraMenuLauncher "$@" 2>"$log"
status=$?
cat "$log" >&2
case $status in
# 126/127: the program could not be loaded (another machine type, an old glibc, a library
# missing); 134: Qt found no display or platform plugin it could use.
126 | 127 | 134)
    reason=$(grep -m 1 -e 'error while loading' -e 'GLIBC_' -e 'platform plugin' \
        -e 'could not connect to display' -e 'Exec format' "$log" | cut -c 1-300)
    tell "The menu could not start${reason:+: $reason}. $advice"
    ;;
esac
rm -f "$log"
exit $status
