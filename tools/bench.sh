#!/usr/bin/env bash
# Runs the capture benchmark under Wine on virtual screens of 1920 x 1080 and 3840 x 2160, in
# several sessions a screen, and prints the median of the sessions' ratios; then compares the
# picture box's preview with the way it used to be drawn (both renderings of each compared
# picture are left in build/bench-<size>/preview/).
#
#   tools/bench.sh [moves] [sessions]    40 moves and 5 sessions a screen unless given
#   MOYUAN_BENCH_SIZES="1920x1080"       only these screens
#   MOYUAN_BENCH_CPU=1                   the CPU that the sessions run on (0 unless given)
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
MOYUAN_PRESETS=win64 tools/build-all.sh
moves=${1:-40}
sessions=${2:-5}
cpu=${MOYUAN_BENCH_CPU:-0}
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $sessions sessions a screen, each on CPU $cpu"
for size in ${MOYUAN_BENCH_SIZES:-1920x1080 3840x2160}; do
  build=$PWD/build/bench-$size
  mkdir -p "$build/preview"
  rm -f "$build"/session-*.txt
  for session in $(seq "$sessions"); do
    echo "== $size, session $session"
    MOYUAN_DESKTOP=$size MOYUAN_WINE_BUILD=$build taskset -c "$cpu" \
      tools/with-wine-session.sh sh -c '"$MOYUAN_WINE" build/win64/capture_bench.exe "$1"' sh "$moves" \
      | tee "$build/session-$session.txt" | grep -v '^result '
  done
  echo "== $size, medians of $sessions sessions"
  # Each session's result lines: result <selection> move <ms> snapshot <ms> ratio <r> copy <ms> alloc <ms>
  cat "$build"/session-*.txt | awk '
    $1 == "result" { key = $2; n[key]++; move[key, n[key]] = $4; snap[key, n[key]] = $6; ratio[key, n[key]] = $8
                     copy[key, n[key]] = $10; alloc[key, n[key]] = $12 }
    function median(a, key, count,   i, j, t, v) {
      for (i = 1; i <= count; i++) v[i] = a[key, i]
      for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
    }
    function spread(a, key, count,   i, lo, hi) {
      lo = hi = a[key, 1]
      for (i = 2; i <= count; i++) { if (a[key, i] < lo) lo = a[key, i]; if (a[key, i] > hi) hi = a[key, i] }
      return sprintf("%.3f-%.3f", lo, hi)
    }
    END {
      printf "%-6s %9s %10s %8s %13s %8s %8s %7s %8s\n", "", "move ms", "snap ms", "/snap", "range", "copy ms", "+alloc", "/copy", "/+alloc"
      split("small full", keys, " ")
      for (k = 1; k <= 2; k++) { key = keys[k]; c = n[key]; if (!c) continue
        m = median(move, key, c); cp = median(copy, key, c); al = median(alloc, key, c)
        printf "%-6s %9.3f %10.2f %8.3f %13s %8.3f %8.3f %7.1f %8.1f\n", key, m, median(snap, key, c),
               median(ratio, key, c), spread(ratio, key, c), cp, al, (cp > 0 ? m / cp : 0), (al > 0 ? m / al : 0) }
    }'
  MOYUAN_DESKTOP=$size MOYUAN_WINE_BUILD=$build taskset -c "$cpu" \
    tools/with-wine-session.sh sh -c '"$MOYUAN_WINE" build/win64/preview_difference.exe "$(winepath -w "$1")"' \
    sh "$build/preview"
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
