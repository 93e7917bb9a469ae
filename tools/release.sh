#!/usr/bin/env bash
# Makes the release a user downloads: builds the 32-bit executable (the win32 build, the one
# the tests drive) and packs it with its guide and licence notices into build/release/, with
# the archive's SHA-256 beside it. The same commit gives the same bytes.
#
#   tools/release.sh [build folder] [output folder]    build/win32 and build/release unless given
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win32}
out=${2:-build/release}

tools/bootstrap.sh
mkdir -p "$build"
log=$build/release-build.log
if ! { cmake --preset win32 -B "$build" && cmake --build "$build" --target moyuan_capture -- -j"$(nproc)"; } \
    >"$log" 2>&1; then
  cat "$log" >&2
  echo "release: the build failed" >&2
  exit 1
fi
rm -rf "$out"
/usr/bin/python3 tools/make_release.py --build "$build" --out "$out"
