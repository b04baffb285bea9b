#!/usr/bin/env bash
# Checks that every tracked C and C++ source follows .clang-format: clang-format --dry-run -Werror
# over the files git tracks under src/, tests/, bench/, fuzz/, examples/ and include/. Prints each
# file that differs and exits non-zero when any does; changes nothing.
#   scripts/check-format.sh            (CLANG_FORMAT, default clang-format-14 or clang-format)
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}
[ -n "$format" ] || { echo "check-format: clang-format is not installed" >&2; exit 2; }
mapfile -t files < <(git ls-files -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp' \
  'fuzz/*.cpp' 'examples/*.c' 'include/*.h')
# In parallel batches; each batch prints the files of it that differ.
mapfile -t differ < <(printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "${JOBS:-$(nproc)}" sh -c \
  'for f; do "$0" --dry-run -Werror --style=file "$f" >/dev/null 2>&1 || echo "$f"; done' "$format" | sort)
if [ ${#differ[@]} -gt 0 ]; then
  printf '%s\n' "${differ[@]}"
  echo "check-format: ${#differ[@]} of ${#files[@]} files differ from .clang-format (clang-format -i FILE fixes one)" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
