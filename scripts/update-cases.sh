#!/usr/bin/env bash
# Writes the expected sections of the script cases (tests/data/scripts/*.case: the 'qxl' or 'error'
# outcome and every 'dump' section) anew from what the library gives now, so that a change of
# behaviour is this one command and a diff to review. A file whose cases all agree is left byte for
# byte; the files changed are listed, and `git diff tests/data/scripts` shows how.
#   scripts/update-cases.sh [BUILD_DIR]      (default build; the build must be configured)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] || { echo "update-cases: $build is not configured" >&2; exit 2; }
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target korvane korvane_tests
"$build/korvane_tests" --update-cases
git --no-pager diff --stat -- tests/data/scripts
