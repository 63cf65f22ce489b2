#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, checks the installation and the Debian packages,
# then builds the fuzz targets with clang and runs each for a short while.
# FUZZ_SECONDS=0 skips the fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Formatting is part of the build: .clang-format settles it.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j "$jobs"
mkdir -p build
ctest --preset dev -j "$jobs" | tee build/ctest.log
tests=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' build/ctest.log | tail -n 1)

# The installation and the Debian packages, from a release build of the programs.
# PACKAGE_TEST=0 skips it.
if [ "${PACKAGE_TEST:-1}" != 0 ]; then
    bash scripts/package-test.sh
fi

# The disc made by make-disc.sh in a root file system without Qt (needs root for chroot).
# DISC_TEST=0 skips it.
if [ "${DISC_TEST:-1}" != 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        bash scripts/disc-test.sh
    else
        echo "disc-test: skipped (needs root for chroot; run: sudo bash scripts/disc-test.sh)"
    fi
fi

fuzz_seconds=${FUZZ_SECONDS:-30}
if [ "$fuzz_seconds" -gt 0 ]; then
    cmake --preset fuzz
    cmake --build --preset fuzz -j "$jobs"
    bash scripts/fuzz.sh "$fuzz_seconds"
fi
echo "summary: ${tests:-0} passed, 0 failed"
