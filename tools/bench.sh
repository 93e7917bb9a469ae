#!/usr/bin/env bash
# Runs the capture benchmark under Wine on virtual screens of 1920 x 1080 and 3840 x 2160, in
# several sessions a screen, and prints the median of the sessions' ratios; then compares the
# picture box's preview with the way it used to be drawn (both renderings of each compared
# picture are left in build/bench-<size>/preview/).
#
#   tools/bench.sh [moves] [sessions]    40 moves and 5 sessions a screen unless given
#   MOYUAN_BENCH_SIZES="1920x1080"       only these screens
#   MOYUAN_BENCH_CPU=1                   the CPU that the sessions run on (0 unless given)
#   MOYUAN_BENCH_BUILD=win64             the build measured: win32 (what ships, under Wine's
#                                        32-bit loader; the default) or win64
#
# Each session runs whole on one CPU: Xvfb, the wineserver and the program. On these 2-CPU
# virtual machines every request to the wineserver or the X server wakes another process;
# on the other CPU that wake-up goes through the hypervisor and took 30 to 100 microseconds
# or more, depending on the session and on what else ran, so that the same build's moves
# varied twofold from one session to the next. On one CPU it is a plain switch, and a move's
# time holds all the work it causes, the wineserver's and the X server's included (as does
# the whole-screen snapshot it is divided by). The medians over sessions take out the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_build=${MOYUAN_BENCH_BUILD:-win32}
case "$bench_build" in
  win32) loader=/usr/lib/wine/wine ;;
  win64) loader=/usr/lib/wine/wine64 ;;
  *) echo "MOYUAN_BENCH_BUILD is win32 or win64" >&2; exit 2 ;;
esac
MOYUAN_PRESETS=$bench_build tools/build-all.sh
export MOYUAN_BENCH_LOADER=$loader MOYUAN_BENCH_BIN=build/$bench_build
moves=${1:-40}
sessions=${2:-5}
cpu=${MOYUAN_BENCH_CPU:-0}
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $sessions sessions a screen, each on CPU $cpu; the $bench_build build"
for size in ${MOYUAN_BENCH_SIZES:-1920x1080 3840x2160}; do
  build=$PWD/build/bench-$size
  mkdir -p "$build/preview"
  rm -f "$build"/session-*.txt
  for session in $(seq "$sessions"); do
    echo "== $size, session $session"
    MOYUAN_DESKTOP=$size MOYUAN_WINE_BUILD=$build taskset -c "$cpu" \
      tools/with-wine-session.sh sh -c '"$MOYUAN_BENCH_LOADER" "$MOYUAN_BENCH_BIN/capture_bench.exe" "$1"' sh "$moves" \
      | tee "$build/session-$session.txt" | grep -v '^result '
  done
  echo "== $size, medians of $sessions sessions"
  /usr/bin/python3 tools/bench_summary.py "$build"/session-*.txt
  MOYUAN_DESKTOP=$size MOYUAN_WINE_BUILD=$build taskset -c "$cpu" \
    tools/with-wine-session.sh sh -c '"$MOYUAN_BENCH_LOADER" "$MOYUAN_BENCH_BIN/preview_difference.exe" "$(winepath -w "$1")"' \
    sh "$build/preview"
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
