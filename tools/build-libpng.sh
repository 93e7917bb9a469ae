#!/usr/bin/env bash
# Builds the libpng that every build links, once, into the cache folder given as $1: Debian's
# libpng1.6 source package (the revision in tools/libpng-debian.env), unpacked with
# dpkg-source so that Debian's patches are applied, built as a static library for both MinGW
# targets (the release executables) and for the native build (unit tests and fuzzer).
#
# Layout: $1/<LIBPNG_CACHE_FOLDER>/{download,source,x86_64,i686,native}; each installed
# target holds a .built file naming the Debian version (first line, which cmake/libpng.cmake
# reads) and the toolchain file it was compiled with: a changed toolchain builds it again.
# Older folders are left alone.
set -euo pipefail

cache=$1
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=libpng-debian.env
. "$here/tools/libpng-debian.env"
dir=$cache/$LIBPNG_CACHE_FOLDER
targets=(x86_64 i686 native)

# What a target's .built file says when it is up to date.
stamp() {
  echo "$LIBPNG_DEBIAN_VERSION"
  if [ "$1" != native ]; then sha256sum < "$here/cmake/mingw-$1.cmake" | cut -d' ' -f1; fi
}
is_built() { [ "$(cat "$dir/$1/.built" 2>/dev/null)" = "$(stamp "$1")" ]; }
all_built() {
  for t in "${targets[@]}"; do is_built "$t" || return 1; done
}
all_built && exit 0

# Other checkouts on this machine share the cache: one build at a time.
mkdir -p "$dir"
exec 9>"$dir/.lock"
flock 9
all_built && exit 0

log() { echo "build-libpng: $*"; }

hashes_ok() {
  sha256sum -c --quiet - >/dev/null 2>&1 <<EOF
$LIBPNG_DSC_SHA256  $dir/download/$LIBPNG_DSC
$LIBPNG_ORIG_SHA256  $dir/download/$LIBPNG_ORIG
$LIBPNG_DEBIAN_SHA256  $dir/download/$LIBPNG_DEBIAN
EOF
}

fetch_source() {
  hashes_ok && return 0
  log "downloading libpng1.6 $LIBPNG_DEBIAN_VERSION (source package)"
  # A private apt configuration whose deb-src entries are derived from the machine's own
  # Debian sources; the system's apt state is left alone.
  local apt=$dir/apt
  rm -rf "$apt" "$dir/download"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/download"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -qi debian "$f" || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$apt/sources.list.d/$(basename "$f")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -nE 's/^deb (.*debian.*)/deb-src \1/p' /etc/apt/sources.list > "$apt/sources.list.d/debian-src.list"
  fi
  local opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/sources.list.d"
              -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" update -qq
  (cd "$dir/download" && apt-get "${opts[@]}" source --download-only -qq \
    "libpng1.6=$LIBPNG_DEBIAN_VERSION" >"$dir/download.log" 2>&1) || true
  if ! hashes_ok; then
    sed -n '/^E:/p' "$dir/download.log" >&2
    echo "build-libpng: libpng1.6 $LIBPNG_DEBIAN_VERSION did not download completely, or its" \
         "files do not have the expected SHA-256 sums. Versions the mirror lists:" >&2
    apt-cache "${opts[@]}" showsrc libpng1.6 | sed -n 's/^Version: /  /p' | sort -Vru >&2
    echo "Pick the newest one that downloads completely in tools/libpng-debian.env (with its" \
         "hashes)." >&2
    exit 1
  fi
  rm -rf "$apt" "$dir/download.log"
}

unpack_source() {
  # dpkg-source checks the .dsc's own checksums of the tarballs, then applies debian/patches.
  rm -rf "$dir/source"
  dpkg-source --require-strong-checksums -x "$dir/download/$LIBPNG_DSC" "$dir/source" \
    >"$dir/unpack.log" 2>&1 || { cat "$dir/unpack.log" >&2; exit 1; }
  # (It leaves a copy of the upstream tarball beside the unpacked tree.)
  rm -f "$dir/$LIBPNG_ORIG"
  log "unpacked with $(grep -c '^[^#[:space:]]' "$dir/source/debian/patches/series") Debian patches applied"
}

build_target() {
  local t=$1 b=$dir/build-$t
  local args=(-DCMAKE_INSTALL_PREFIX="$dir/$t" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF
              -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON)
  if [ "$t" = native ]; then
    # Linked into the sanitized unit tests and the fuzzer: keep line numbers for their reports.
    args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
  else
    # Compiled like the program itself: it ships inside the release executables.
    # (Through CFLAGS, which CMake puts before the toolchain file's own flags.)
    args+=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-$t.cmake" -DCMAKE_BUILD_TYPE=Release)
  fi
  log "building libpng $LIBPNG_DEBIAN_VERSION for $t"
  rm -rf "$b" "$dir/$t"
  local cflags=""
  [ "$t" = native ] || cflags=-fstack-protector-strong
  { CFLAGS=$cflags cmake -S "$dir/source" -B "$b" -G Ninja "${args[@]}" && cmake --build "$b" \
      && cmake --install "$b"; } >"$b.log" 2>&1 || { cat "$b.log" >&2; exit 1; }
  stamp "$t" > "$dir/$t/.built"
  rm -rf "$b" "$b.log"
}

fetch_source
unpack_source
for t in "${targets[@]}"; do
  is_built "$t" || build_target "$t"
done
