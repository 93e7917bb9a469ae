#!/usr/bin/env bash
# The CMake emulator of the Windows builds: runs a Windows executable under Wine with the
# loader given first (/usr/lib/wine/wine for 32-bit programs, wine64 for 64-bit ones).
# Starts its own Wine session when not inside one.
#
#   tools/wine-run.sh LOADER EXE [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/with-wine-session.sh" "$@"
