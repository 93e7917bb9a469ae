#!/usr/bin/env bash
# How long a user waits for what the shipped program shows after a click, a move of a drag and
# the release (bench/latency.py), on virtual screens of 1920 x 1080 and 3840 x 2160.
#
#   tools/latency.sh [rounds]          9 rounds a screen unless given
#   MOYUAN_BENCH_SIZES="1920x1080"     only these screens
set -euo pipefail
cd "$(dirname "$0")/.."
MOYUAN_PRESETS=win32 tools/build-all.sh
rounds=${1:-9}
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in ${MOYUAN_BENCH_SIZES:-1920x1080 3840x2160}; do
  MOYUAN_DESKTOP=$size MOYUAN_WINE_BUILD=$PWD/build/bench-$size tools/with-wine-session.sh \
    /usr/bin/python3 bench/latency.py --wine /usr/lib/wine/wine --exe build/win32/moyuan_capture.exe \
      --probe build/win32/win_probe.exe --pattern build/win32/win_pattern.exe --rounds "$rounds"
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
