#!/usr/bin/env bash
# Builds the library (in batches: a unity build) and its tests, release with debug info, and runs the
# whole test suite.
# Extra arguments go to the CMake configure step (CI passes lighter debug-info flags).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_UNITY=ON "$@"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
