#!/usr/bin/env bash
# Installs a configured build into a temporary prefix and checks what a host gets from it: exactly
# the library with its version links, the header, the pkg-config file and the CMake package; the
# versioned SONAME; and examples/host.c built against the installed copy twice (through pkg-config
# and through find_package(korvane)), each run on examples/sample.krv.
#
#   scripts/check-install.sh [BUILD_DIR]      (default: the repository's build/)
#
# Exits non-zero on the first failed check.
set -euo pipefail

fail() {
  echo "check-install: $*" >&2
  exit 1
}

repo=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 0 ]; then
  build=$(cd "$1" && pwd) || fail "no build directory $1"
else
  build=$repo/build
fi
[ -f "$build/CMakeCache.txt" ] || fail "$build is not a configured build directory"

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache CMAKE_PROJECT_VERSION)
major=${version%%.*}
libdir=$(cache CMAKE_INSTALL_LIBDIR)
includedir=$(cache CMAKE_INSTALL_INCLUDEDIR)
[ -n "$version" ] || fail "the build has no project version"
case "$libdir$includedir" in /*) fail "the install directories must be relative to the prefix" ;; esac

# The README's example request and the QXL text it compiles to.
mappings="zr::Core::upper -> toUpper"
inputs="payload"
expected=$(cat "$repo/examples/sample.qxl")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cc=${CC:-cc}

log=$(cmake --build "$build" --target korvane 2>&1) || { echo "$log" >&2; fail "the library does not build"; }
log=$(cmake --install "$build" --prefix "$prefix" 2>&1) || { echo "$log" >&2; fail "the install failed"; }

# Exactly these files; links with their targets.
want=$(sort <<EOF
f $includedir/korvane.h
f $libdir/libkorvane.so.$version
l $libdir/libkorvane.so.$major -> libkorvane.so.$version
l $libdir/libkorvane.so -> libkorvane.so.$major
f $libdir/pkgconfig/korvane.pc
f $libdir/cmake/korvane/korvaneConfig.cmake
f $libdir/cmake/korvane/korvaneConfigVersion.cmake
EOF
)
have=$(cd "$prefix" && find . ! -type d \( -type l -printf '%y %P -> %l\n' -o -printf '%y %P\n' \) | sort)
if [ "$have" != "$want" ]; then
  diff <(echo "$want") <(echo "$have") >&2 || true
  fail "the installed files differ from the expected list (< expected, > installed)"
fi
cmp -s "$repo/include/korvane.h" "$prefix/$includedir/korvane.h" || fail "the installed header differs from include/korvane.h"

library=$prefix/$libdir/libkorvane.so.$version
dynamic=$(readelf -d "$library")
grep -qF "Library soname: [libkorvane.so.$major]" <<<"$dynamic" || fail "$library lacks the SONAME libkorvane.so.$major"
if grep -qE '\((RPATH|RUNPATH)\)' <<<"$dynamic"; then fail "$library keeps a run-time search path of the build"; fi

# Runs one built host on the sample script and checks that it links the library by its SONAME and
# prints the expected text.
run_host() { # NAME HOST LIBRARY_PATH
  readelf -d "$2" | grep -qF "Shared library: [libkorvane.so.$major]" || fail "$1: the host does not link libkorvane.so.$major"
  case "$3" in "$prefix"/*) ;; *) fail "$1: the library path $3 is outside the installed prefix" ;; esac
  local out
  out=$("$2" "$3" "$repo/examples/sample.krv" "$mappings" "$inputs") || fail "$1: the host failed"
  [ "$out" = "$expected" ] || fail "$1: the host printed $out instead of $expected"
}

# The host source alone, so that nothing but the installed header can be found.
cp "$repo/examples/host.c" "$work/host.c"

# pkg-config. --no-as-needed keeps the link of a host that only loads the library at run time, so
# the link flags are checked as a host that calls the functions directly would use them.
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}"
[ "$(pkg-config --modversion korvane)" = "$version" ] || fail "pkg-config: korvane is not version $version"
pc_libdir=$(pkg-config --variable=libdir korvane)
# shellcheck disable=SC2046 # the flags are meant to split into words
"$cc" -Wall -Wextra -Werror $(pkg-config --cflags korvane) "$work/host.c" -o "$work/host-pkgconfig" \
  -Wl,--no-as-needed $(pkg-config --libs korvane) -Wl,-rpath,"$pc_libdir" -ldl ||
  fail "pkg-config: the host does not build against the installed copy"
run_host pkg-config "$work/host-pkgconfig" "$(realpath "$pc_libdir/libkorvane.so")"

# CMake, asking for this very version.
mkdir "$work/cmake-host"
cat >"$work/cmake-host/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.20)
project(korvane_host_check C)
find_package(korvane $version EXACT CONFIG REQUIRED)
add_executable(host $work/host.c)
target_compile_options(host PRIVATE -Wall -Wextra -Werror)
target_link_options(host PRIVATE LINKER:--no-as-needed)
target_link_libraries(host PRIVATE korvane::korvane \${CMAKE_DL_LIBS})
file(GENERATE OUTPUT library-path CONTENT "\$<TARGET_FILE:korvane::korvane>")
EOF
log=$(CC=$cc cmake -S "$work/cmake-host" -B "$work/cmake-host/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" 2>&1) ||
  { echo "$log" >&2; fail "find_package: the host project does not configure against the installed copy"; }
log=$(cmake --build "$work/cmake-host/build" 2>&1) ||
  { echo "$log" >&2; fail "find_package: the host does not build against the installed copy"; }
run_host find_package "$work/cmake-host/build/host" "$(cat "$work/cmake-host/build/library-path")"

echo "check-install: the installed copy of korvane $version is complete and usable"
