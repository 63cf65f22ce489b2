#!/usr/bin/env bash
# Long form of the crash-safety test: every kind of file the programs write (accounts,
# settings, Save, export-csv, import-csv, backups, the launcher's language dump) with a writer
# killed 1,000 times (KILLS overrides) at random moments. Builds the two test programs of the
# release preset. CI runs the short form (50 kills per kind) through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${KILLS:-1000}
cmake --preset release >/dev/null
cmake --build --preset release --target velmar_crash_tests lumora_crash_tests
VELMAR_CRASH_KILLS=$kills build/release/bin/velmar_crash_tests
LUMORA_CRASH_KILLS=$kills build/release/bin/lumora_crash_tests
