#!/usr/bin/env bash
# Installs the Debian packages a build needs when the machine lacks any of them (apt-get, as root
# or through sudo); does nothing when all are there.
#   scripts/install-packages.sh            what ./scripts/test.sh builds with (GCC)
#   scripts/install-packages.sh --clang    also clang, its sanitizer and libFuzzer runtimes and
#                                          clang-format (CI)
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev libpcre2-dev)
if [ "${1:-}" = "--clang" ]; then
  packages+=(clang-14 libclang-rt-14-dev clang-format-14)
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--clang]" >&2
  exit 2
fi

need=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0

echo "install-packages: installing ${need[*]}" >&2
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-packages: not root and no sudo; install ${need[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
