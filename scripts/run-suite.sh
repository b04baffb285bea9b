#!/usr/bin/env bash
# Runs the whole test binary of a build directory as parallel shards, one process each, and fails
# when any shard fails (its log is printed). Sanitizer builds use it: one process per test, as CTest
# runs them, would pay the sanitizer's start-up and a runtime context for each of a thousand tests.
#   scripts/run-suite.sh BUILD_DIR      (SHARDS, default twice JOBS or the number of cores)
set -euo pipefail
build=${1:?usage: scripts/run-suite.sh BUILD_DIR}
binary="$build/korvane_tests"
[ -x "$binary" ] || { echo "run-suite: $binary is not built" >&2; exit 2; }
shards=${SHARDS:-$((${JOBS:-$(nproc)} * 2))}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

pids=()
for ((i = 0; i < shards; i++)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i timeout 3600 "$binary" --gtest_brief=1 >"$logs/$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "--- shard $i of $shards failed:"
    cat "$logs/$i.log"
  fi
done
passed=$(awk '/^\[  PASSED  \]/ { n += $4 } END { print n + 0 }' "$logs"/*.log)
skipped=$(awk '/^\[  SKIPPED \] [0-9]/ { n += $4 } END { print n + 0 }' "$logs"/*.log)
echo "run-suite: $passed tests passed, $skipped skipped, in $shards shards of $binary"
exit $failed
