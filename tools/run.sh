#!/usr/bin/env bash
# The run command. With a display, the program starts on it under Wine. Without one, a
# private virtual display plays the main use once by real X input and keeps a screenshot.
# It runs the 32-bit release executable, the one that ships, where this machine runs 32-bit
# programs, else the 64-bit one.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/bootstrap.sh
if tools/can-run-32-bit.sh; then
  build=win32 loader=/usr/lib/wine/wine
else
  echo "This machine cannot run 32-bit programs: running the 64-bit executable."
  build=win64 loader=/usr/lib/wine/wine64
fi
mkdir -p build
if ! { cmake --preset "$build" && cmake --build --preset "$build" --target moyuan_capture win_probe; } \
    >"build/$build-run-build.log" 2>&1; then
  cat "build/$build-run-build.log" >&2
  exit 1
fi

exe=build/$build/moyuan_capture.exe
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 && [ -z "${MOYUAN_HEADLESS:-}" ]; then
  # A prefix of its own, without the tests' virtual desktop: windows go to this display.
  export WINEPREFIX=$PWD/build/wine/prefix-desktop WINEDEBUG=-all LANG=C.UTF-8
  export WINEDLLOVERRIDES="mscoree,mshtml="
  tools/wine-prefix.sh
  exec "$loader" "$exe"
fi

mkdir -p build/run
tools/with-wine-session.sh /usr/bin/python3 tools/demo.py --wine "$loader" --exe "$exe" \
  --probe "build/$build/win_probe.exe" --out build/run
