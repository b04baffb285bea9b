#!/usr/bin/env bash
# Runs the example host of a build directory the way the README shows: a script that compiles must
# print the expected QXL text and exit with 0; a request that cannot compile must exit with 1 and
# print its error.
#   scripts/check-host.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
host="$build/examples/korvane_host"
library="$build/libkorvane.so"
[ -x "$host" ] || { echo "check-host: $host is not built" >&2; exit 2; }

status=0
actual=$("$host" "$library" examples/sample.krv "zr::Core::upper -> toUpper" "payload") || status=$?
expected=$(cat examples/sample.qxl)
if [ "$status" -ne 0 ] || [ "$actual" != "$expected" ]; then
  echo "check-host: examples/sample.krv gave exit status $status and" >&2
  printf '%s\n' "$actual" >&2
  echo "check-host: expected exit status 0 and" >&2
  printf '%s\n' "$expected" >&2
  exit 1
fi

# A script that names an input the input list does not give: exit status 1 and the error text.
status=0
error=$("$host" "$library" examples/sample.krv "zr::Core::upper -> toUpper" "" 2>&1 >/dev/null) || status=$?
if [ "$status" -ne 1 ] || [[ "$error" != error:* ]]; then
  echo "check-host: a failing request gave exit status $status and: $error" >&2
  echo "check-host: expected exit status 1 and an \"error: ...\" line" >&2
  exit 1
fi
echo "check-host: examples/sample.krv compiled as expected; a failing request failed as expected"
