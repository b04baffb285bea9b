#!/usr/bin/env bash
# Installs the packages the build needs when any is missing (scripts/install-packages.sh), builds
# the library (in batches: a unity build) and its tests, release with debug info and warnings as
# errors, and runs the whole test suite.
# Extra arguments go to the CMake configure step (CI passes lighter debug-info flags).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-packages.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_UNITY=ON -DKORVANE_WERROR=ON "$@"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
