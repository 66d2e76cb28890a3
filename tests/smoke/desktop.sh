#!/usr/bin/env bash
# Runs a test program on the real X server under its window manager.
# Exit 77 (skipped) without a display or without a window manager.
set -u
[ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 || exit 77
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || exit 77
QT_QPA_PLATFORM=xcb ZELKO_NO_SOUND=1 exec "$@"
