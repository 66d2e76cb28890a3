#!/usr/bin/env bash
# Inside a private session bus, as the user: GNOME's compositor headless with
# its Xwayland, a sound server, then the checks. Started by on_gnome.sh.
#   gnome_session.sh ROOT   (ROOT holds prefix/, clip.mp4 and home/)
set -u
root=$1
bin=$root/prefix/bin
source "$root/find_window.sh"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mutter --headless --wayland --virtual-monitor 1280x800 >"$XDG_RUNTIME_DIR/mutter.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do
  grep -q 'Using public X11 display' "$XDG_RUNTIME_DIR/mutter.log" && [ -S "$XDG_RUNTIME_DIR/wayland-0" ] && break
  sleep 0.05
done
DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$XDG_RUNTIME_DIR/mutter.log")
[ -n "$DISPLAY" ] || { cat "$XDG_RUNTIME_DIR/mutter.log"; fail "the compositor started no Xwayland"; }
XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -1)
export DISPLAY XAUTHORITY WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland
for _ in $(seq 1 200); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done

pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  -L "module-native-protocol-unix auth-anonymous=1" -L "module-null-sink sink_name=nullsink norewinds=1" \
  >"$XDG_RUNTIME_DIR/pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done

# The shown window of PID of the given kind (the panel is a NORMAL window,
# the video window a UTILITY one: they share a title), polled for SECONDS.
window_of_kind() {
  local w
  for _ in $(seq 1 $(($3 * 10))); do
    for w in $(xdotool search --all --onlyvisible --pid "$1" 2>/dev/null); do
      xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "_NET_WM_WINDOW_TYPE_$2" && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
# xwininfo's view of a window: x y width height.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
# The colour at fractions of a window's X image, as ImageMagick names it: r,g,b.
colour_at() {
  convert "$1" -format "%[fx:int(255*p{$2*w,$3*h}.r)],%[fx:int(255*p{$2*w,$3*h}.g)],%[fx:int(255*p{$2*w,$3*h}.b)]" info:
}
near() {  # near R,G,B R,G,B: every channel within 60
  local IFS=,; read -r a b c <<<"$1"; read -r x y z <<<"$2"
  [ $((a > x ? a - x : x - a)) -le 60 ] && [ $((b > y ? b - y : y - b)) -le 60 ] && [ $((c > z ? c - z : z - c)) -le 60 ]
}
out=${SHOTS:-$XDG_RUNTIME_DIR}
# For the docs: a window's X image and where it is, to be laid out as on the screen.
keep_window() {
  [ -n "${SHOTS:-}" ] || return 0
  import -window "$1" "$XDG_RUNTIME_DIR/window-$1.png" && echo "$XDG_RUNTIME_DIR/window-$1.png $(geometry "$1")" >>"$XDG_RUNTIME_DIR/windows"
}

# 1. Through Xwayland, chosen by the programs themselves: the player plays the
# clip, its video window's X image shows the test picture's bars, and it is
# still there three seconds on; the playlist docks under the panel.
unset QT_QPA_PLATFORM
"$bin/Zelvora" "$root/clip.mp4" 2>"$XDG_RUNTIME_DIR/zelvora.log" &
player=$!
pids+=($player)
main=$(window_of_kind "$player" NORMAL 20) || fail "no X window of the player: did it start on Xwayland?"
video=$(window_of_kind "$player" UTILITY 20) || fail "the video window never showed"
bars=("255,255,255" "255,255,0" "0,255,255" "0,255,0" "255,0,255" "255,0,0" "0,0,255")
started=$(date +%s%N)
seen=
for _ in $(seq 1 100); do
  import -window "$video" "$out/video-x.png" 2>/dev/null
  seen=ok
  for i in "${!bars[@]}"; do
    near "$(colour_at "$out/video-x.png" "(2*$i+1)/14" 0.4)" "${bars[$i]}" || seen=
  done
  [ -n "$seen" ] && break
  sleep 0.1
done
[ -n "$seen" ] || fail "the video window's X image does not show the bars (see $out/video-x.png)"
while [ $(( ($(date +%s%N) - started) / 1000000 )) -lt 3000 ]; do
  kill -0 "$player" 2>/dev/null || fail "the player died while playing: $(tail -3 "$XDG_RUNTIME_DIR/zelvora.log")"
  sleep 0.1
done
echo "xwayland: the player plays the clip into its X video window, bars seen, alive after 3 s"

read -r mx my mw mh < <(geometry "$main")
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key --clearmodifiers ctrl+l
list=$(find_window "$player" '播放列表' 10) || fail "ctrl+L did not show the playlist"
for _ in $(seq 1 50); do
  read -r lx ly lw lh < <(geometry "$list")
  [ "$lx $ly $lw" = "$mx $((my + mh)) $mw" ] && break
  sleep 0.1
done
[ "$lx $ly $lw" = "$mx $((my + mh)) $mw" ] || fail "playlist at $lx,$ly width $lw; panel at $mx,$my ${mw}x$mh"
echo "xwayland: the playlist docks under the panel at $lx,$ly"
for w in "$main" "$video" "$list"; do keep_window "$w"; done
kill "$player"; wait "$player" 2>/dev/null

# A 1920x1080 video on the 1280x800 screen goes beside the panel, scaled down,
# and covers none of it.
"$bin/Zelvora" "$root/wide.mp4" 2>"$XDG_RUNTIME_DIR/zelvora-wide.log" &
player=$!
pids+=($player)
main=$(window_of_kind "$player" NORMAL 20) || fail "no X window of the player for the wide clip"
video=$(window_of_kind "$player" UTILITY 20) || fail "the wide clip's video window never showed"
sleep 1
read -r mx my mw mh < <(geometry "$main")
read -r vx vy vw vh < <(geometry "$video")
[ "$vx" -ge 0 ] && [ "$vy" -ge 0 ] && [ $((vx + vw)) -le 1280 ] && [ $((vy + vh)) -le 800 ] ||
  fail "the wide video at $vx,$vy ${vw}x$vh runs off the screen"
[ $((vx + vw)) -le "$mx" ] || [ "$vx" -ge $((mx + mw)) ] || [ $((vy + vh)) -le "$my" ] || [ "$vy" -ge $((my + mh)) ] ||
  fail "the wide video at $vx,$vy ${vw}x$vh covers the panel at $mx,$my ${mw}x$mh"
echo "xwayland: a 1920x1080 video shows at ${vw}x$vh beside the panel, clear of it"
kill "$player"; wait "$player" 2>/dev/null

ZELKO_TRACE_LOADED=1 "$bin/Nimbrel" 2>"$XDG_RUNTIME_DIR/nimbrel.log" &
bar=$!
pids+=($bar)
xdotool mousemove 500 40 2>/dev/null
win=$(find_window "$bar" '^ZelkoNimbrelXP版$' 30) || fail "no X window of the bar"
for _ in $(seq 1 50); do read -r x y _ _ < <(geometry "$win"); [ "$x,$y" = "185,0" ] && break; sleep 0.1; done
[ "$x,$y" = "185,0" ] || fail "the bar is at $x,$y, not docked at 185,0"
# wait_top Y: polls a second for the bar's top to be Y.
wait_top() {
  for _ in $(seq 1 50); do read -r _ y _ _ < <(geometry "$win"); [ "$y" = "$1" ] && return 0; sleep 0.02; done
  return 1
}
xdotool mousemove 600 500
wait_top -92 || fail "the bar did not hide to its last row (top $y)"
xdotool mousemove 400 0
wait_top 0 || fail "the bar did not come back at the top edge (top $y)"
echo "xwayland: the bar docks at 185,0, hides to its last row and comes back at the edge"
for _ in $(seq 1 100); do grep -q '^zelko-loaded' "$XDG_RUNTIME_DIR/nimbrel.log" && break; sleep 0.1; done
keep_window "$win"
kill "$bar"; wait "$bar" 2>/dev/null

# A second start of the cleaner, over the session bus, brings the minimised
# one back, and ends. (Here a minimised window stays mapped; its state says.)
iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
"$bin/Brenvik" 2>"$XDG_RUNTIME_DIR/brenvik.log" &
cleaner=$!
pids+=($cleaner)
win=$(find_window "$cleaner" '^ZelkoBrenvik$' 20) || fail "no X window of the cleaner"
xdotool windowminimize "$win"
for _ in $(seq 1 50); do iconic "$win" && break; sleep 0.1; done
iconic "$win" || fail "the cleaner did not minimise"
timeout 10 "$bin/Brenvik" 2>>"$XDG_RUNTIME_DIR/brenvik.log" || fail "a second cleaner did not hand over and end"
for _ in $(seq 1 50); do iconic "$win" || break; sleep 0.1; done
iconic "$win" && fail "a second start did not bring the minimised cleaner back"
kill -0 "$cleaner" 2>/dev/null || fail "the cleaner ended: $(tail -3 "$XDG_RUNTIME_DIR/brenvik.log")"
kill "$cleaner"; wait "$cleaner" 2>/dev/null
echo "xwayland: a second Brenvik ends and brings the minimised one back"

# 2. In-process checks on each platform: the GL sink on Qt's X server through
# Xwayland; on Wayland, the picture in the video window's own grab.
QT_QPA_PLATFORM=xcb "$bin/test_player_display" --gtest_brief=1 || fail "the display checks through Xwayland"
QT_QPA_PLATFORM=wayland ZELKO_DISPLAY_SHOTS=${SHOTS:+$out} "$bin/test_player_display" --gtest_brief=1 ||
  fail "the display checks on Wayland"

# 3. The programs natively on Wayland: nothing crashes, the bar shows as an ordinary window.
export QT_QPA_PLATFORM=wayland
"$bin/Zelvora" "$root/clip.mp4" 2>"$XDG_RUNTIME_DIR/zelvora-wayland.log" &
player=$!
"$bin/Nimbrel" 2>"$XDG_RUNTIME_DIR/nimbrel-wayland.log" &
bar=$!
pids+=($player $bar)
sleep_until=$(( $(date +%s) + 4 ))
while [ "$(date +%s)" -lt "$sleep_until" ]; do
  kill -0 "$player" 2>/dev/null || fail "the player died on Wayland: $(tail -3 "$XDG_RUNTIME_DIR/zelvora-wayland.log")"
  kill -0 "$bar" 2>/dev/null || fail "the bar died on Wayland: $(tail -3 "$XDG_RUNTIME_DIR/nimbrel-wayland.log")"
  sleep 0.2
done
echo "wayland: the player and the bar run natively for 4 s"
# Natively too, a second start hands over and ends, and the first carries on.
for program in Zelvora Nimbrel; do
  timeout 10 "$bin/$program" 2>>"$XDG_RUNTIME_DIR/second-wayland.log" || fail "a second $program did not hand over and end"
done
kill -0 "$player" 2>/dev/null && kill -0 "$bar" 2>/dev/null || fail "a second start ended the first"
echo "wayland: a second player and a second bar hand over and end"
if [ -n "${SHOTS:-}" ]; then
  # Each X image where the window is (the compositor draws no frame into
  # them); the Wayland pictures as the program's own grabs show them.
  layout=()
  while read -r file x y _ _; do layout+=("$file" -geometry "+$x+$y" -composite); done <"$XDG_RUNTIME_DIR/windows"
  convert -size 1280x800 xc:'#241f31' "${layout[@]}" "$out/gnome-xwayland-desktop.png"
  convert "$out/gnome-wayland-panel.png" -size 1x12 xc:'#241f31' "$out/gnome-wayland-video-window.png" \
    -background '#241f31' -gravity center -append "$out/gnome-wayland-zelvora.png"
  rm -f "$out/gnome-wayland-panel.png" "$out/gnome-wayland-video-window.png" "$out/video-x.png"
fi
exit 0
