#!/usr/bin/env bash
# Succeeds when this machine runs 32-bit Windows programs: Wine's 32-bit loader is installed
# and the kernel runs it (some machines of this kind run no 32-bit code at all).
[ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1
