#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; only what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    clang libclang-rt-dev            # libFuzzer and the sanitizer runtimes for the fuzz build
    clang-format
    libgtest-dev libgmock-dev
    nlohmann-json3-dev libsodium-dev
    libinih-dev                      # only the launcher's INI benchmark compares against it
    qt6-base-dev qt6-svg-dev qt6-image-formats-plugins   # the windows (Widgets, PrintSupport, Test)
    libglib2.0-dev                   # the launcher's shell: GIO content types and programs
    libfontconfig-dev                # the launcher reads the font configuration ahead, on a thread
    libemf2svg-dev libuemf-dev libwmf-dev   # the launcher's metafile pictures (EMF, WMF) as SVG
    xvfb xauth                       # a display for looking at the windows
    poppler-utils                    # pdftotext reads printed pages back in the tests
    desktop-file-utils shared-mime-info   # the launcher's sandboxed desktop in the tests
    icoutils nsis-common             # icon fixtures and the reference icon reader
    fonts-dejavu-core
    lintian appstream dpkg-dev       # the installation and package checks
    chirp                            # its CSV reader and writer check the channel-list interchange
    fusefat dosfstools fuse          # a FAT file system (no hard links) for the backup tests
    patchelf                         # make-disc.sh: the disc's runtime finds itself ($ORIGIN)
    x11-utils                        # disc-test.sh: xwininfo waits for the menu window
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
