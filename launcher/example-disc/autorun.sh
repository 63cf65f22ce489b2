#!/bin/sh
# Started by desktops that follow the freedesktop autostart convention for removable media
# (they ask the user first). Runs the menu from the disc's own folder.
dir=$(dirname "$0")
cd "$dir" || exit 0
exec ./LumoraMenuLauncher "$@"
