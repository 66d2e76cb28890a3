#!/usr/bin/env bash
# The player on a real X server: its skinned window is mapped where and as
# large as its form says, its other windows stay unmapped, and its icon sits
# in the tray host when one runs. Exit 77 (skipped) without a display.
source "$(dirname "$0")/../support/find_window.sh"
set -u
player=$1
[ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 || exit 77
ZELKO_NO_SOUND=1 "$player" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
fail() { echo "FAIL: $*"; exit 1; }

win=$(find_window "$pid" '^ZelvoraXP版$' 15)
[ -n "$win" ] || fail "the main window never showed"
info=$(xwininfo -id "$win")
grep -q 'Width: 422' <<<"$info" || fail "width: $info"
grep -q 'Height: 120' <<<"$info" || fail "height: $info"
grep -q 'Absolute upper-left X:  100' <<<"$info" || fail "left: $info"
grep -q 'Absolute upper-left Y:  100' <<<"$info" || fail "top: $info"

# The video window shares the title but must not be visible; the playlist neither.
# The window manager may still be framing the main window: poll, with a deadline.
for _ in $(seq 1 50); do
  visible=$(xdotool search --all --onlyvisible --pid "$pid" --name '^(ZelvoraXP版|播放列表)$' 2>/dev/null | wc -l)
  [ "$visible" -eq 1 ] && break
  sleep 0.1
done
[ "$visible" -eq 1 ] || fail "$visible visible player windows, expected only the main one"

if pgrep -x trayer >/dev/null; then
  for _ in $(seq 1 50); do
    xwininfo -root -tree | grep -A6 '"panel"' | grep -q '"Zelvora": ("Zelvora"' && break
    sleep 0.1
  done
  xwininfo -root -tree | grep -A6 '"panel"' | grep -q '"Zelvora": ("Zelvora"' || fail "no tray icon in the tray host"
fi
kill -0 $pid 2>/dev/null || fail "the player died"
echo "main window 422x120 at 100,100; other windows hidden; tray icon present"
