#!/usr/bin/env bash
# The Windows-side and end-to-end tests, inside one Wine session (tools/with-wine-session.sh).
# The end-to-end tests drive the 32-bit release executable under Wine's 32-bit loader, and
# the Windows-side tests run in both builds. Where this machine cannot run 32-bit programs,
# it says so and drives the 64-bit executable instead.
set -uo pipefail
cd "$(dirname "$0")/.."

failed=0
if tools/can-run-32-bit.sh; then
  ctest --test-dir build/win64 -LE e2e --output-on-failure || failed=1
  ctest --test-dir build/win32 --output-on-failure || failed=1
else
  echo "This machine cannot run 32-bit programs: the 32-bit tests are skipped, and the end-to-end tests drive the 64-bit executable."
  ctest --test-dir build/win64 --output-on-failure || failed=1
fi
exit $failed
