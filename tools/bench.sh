#!/usr/bin/env bash
# Runs the capture benchmark under Wine on virtual screens of 1920 x 1080 and 3840 x 2160,
# then compares the picture box's preview with the way it used to be drawn; both renderings
# of each compared picture are left in build/bench-<size>/preview/.
set -euo pipefail
cd "$(dirname "$0")/.."
MOYUAN_PRESETS=win64 tools/build-all.sh
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in ${MOYUAN_BENCH_SIZES:-1920x1080 3840x2160}; do
  echo "== $size"
  build=$PWD/build/bench-$size
  mkdir -p "$build/preview"
  MOYUAN_DESKTOP=$size MOYUAN_WINE_BUILD=$build \
    tools/with-wine-session.sh sh -c '"$MOYUAN_WINE" build/win64/capture_bench.exe "$1" &&
      "$MOYUAN_WINE" build/win64/preview_difference.exe "$(winepath -w "$2")"' sh "${1:-40}" "$build/preview"
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
