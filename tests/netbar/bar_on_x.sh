#!/usr/bin/env bash
# The bar on a real X server: it docks at 185,0, hides to its bottom row when
# the mouse goes away, comes back when the mouse touches the top over it,
# shows its own player page, and ends with status 0 on its close button.
# Exit 77 (skipped) without a display.
source "$(dirname "$0")/../support/find_window.sh"
set -u
bar=$1
[ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 || exit 77
log=$(mktemp)
# Over where the bar docks, so that it stays docked until the test looks.
xdotool mousemove 500 40
ZELKO_NO_SOUND=1 ZELKO_TRACE_LOADED=1 "$bar" 2>"$log" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -f "$log"' EXIT
fail() { echo "FAIL: $*"; sed 's/^/  bar: /' "$log" | tail -20; exit 1; }

win=$(find_window "$pid" '^ZelkoNimbrelXP版$' 20)
[ -n "$win" ] || fail "the bar never showed"
geometry() { xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'; }
# wait_top Y MS: polls until the bar's top is Y.
wait_top() {
  local i
  for i in $(seq 1 $(($2 / 20))); do
    read -r _ y _ _ < <(geometry)
    [ "$y" = "$1" ] && return 0
    sleep 0.02
  done
  return 1
}

read -r x y w h < <(geometry)
[ "$x $y $w $h" = "185 0 685 93" ] || fail "bar at $x,$y size ${w}x$h, expected 185,0 685x93"

for _ in $(seq 1 300); do grep -q '^zelko-loaded' "$log" && break; sleep 0.05; done
grep -q '^zelko-loaded [0-9]* ok zelko://nimbrel/play.htm$' "$log" || fail "the player page did not load"

xdotool mousemove 600 500
wait_top -92 500 || fail "not hidden to -92 within half a second (top $(geometry))"
xdotool mousemove 400 1
wait_top 0 500 || fail "not back at 0 within half a second (top $(geometry))"

# The close button, at 655,3 in the bar.
xdotool mousemove $((185 + 666)) 12 click 1
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
kill -0 $pid 2>/dev/null && fail "still running after the close button"
wait $pid
status=$?
[ $status -eq 0 ] || fail "exit status $status"
echo "docked at 185,0 685x93; page loaded; hid to -92 and came back within 0.5 s; closed with status 0"
