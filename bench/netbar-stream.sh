#!/usr/bin/env bash
# The bar's radio against gst-play-1.0 on the same local 128 kbit/s MP3
# stream (the test station, tests/support/radio_server.py): the time from
# the address entered (Enter pressed in the bar's page; the peer's start) to
# the first sound on the sound server, and the CPU used over the next
# CPU_SECONDS (default 30) by the bar with all its browser-engine processes
# and by the peer. RUNS (default 5) alternating pairs; each pair gives a
# ratio, and the median ratio is printed with the lowest and highest.
set -euo pipefail
runs=${RUNS:-5}
seconds=${CPU_SECONDS:-30}
work=$(mktemp -d)
station_pid=""
cleanup() { [ -n "$station_pid" ] && kill "$station_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

python3 tests/support/radio_server.py --media build/tests/radio_media --title-seconds 60 >"$work/station" 2>&1 &
station_pid=$!
for _ in $(seq 1 3000); do grep -q '^port' "$work/station" && break; sleep 0.1; done
url="http://127.0.0.1:$(awk '/^port/ {print $2}' "$work/station")/live.mp3"

descendants() {
  echo "$1"
  local child
  for child in $(pgrep -P "$1" || true); do descendants "$child"; done
}
ticks() {  # CPU clock ticks of a process tree so far
  local total=0 p t
  for p in $(descendants "$1"); do
    t=$(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0)
    total=$((total + ${t:-0}))
  done
  echo "$total"
}
listen() {  # starts the detector; waits until it listens
  rm -f "$work/ready" "$work/heard"
  python3 bench/first_sample.py "$work/ready" 30 >"$work/heard" &
  detector=$!
  for _ in $(seq 1 500); do [ -e "$work/ready" ] && return; sleep 0.01; done
  echo "the detector did not start" >&2; exit 1
}
heard() {  # sets `first`: ms of the first sound, once the detector heard it (not in a subshell: it waits)
  wait "$detector" || true
  [ -s "$work/heard" ] || { echo "no sound reached the sound server" >&2; exit 1; }
  first=$(cat "$work/heard")
}
cpu_over() {  # CPU ms of a process tree over `seconds`
  local before after
  before=$(ticks "$1"); sleep "$seconds"; after=$(ticks "$1")
  echo $(( (after - before) * 1000 / $(getconf CLK_TCK) ))
}

ours() {  # prints "<ms to sound> <cpu ms>"
  local state; state=$(mktemp -d -p "$work")
  # The pointer over the page's address box (the bar docks at 185, 0; its
  # view at 16, 26) from the start: the bar stays down, and the click gives
  # the box the keys.
  xdotool mousemove 311 46
  XDG_STATE_HOME=$state ZELKO_NO_SOUND=1 ZELKO_TRACE_LOADED=1 build/bin/Nimbrel 2>"$work/bar" &
  local bar=$!
  for _ in $(seq 1 600); do grep -q '^zelko-loaded [0-9]* ok' "$work/bar" && break; sleep 0.02; done
  sleep 1
  xdotool click 1
  xdotool type --delay 1 "$url"
  listen
  local entered; entered=$(date +%s%3N)
  xdotool key Return
  local first; heard
  local cpu; cpu=$(cpu_over "$bar")
  kill "$bar"; wait "$bar" 2>/dev/null || true
  echo "$((first - entered)) $cpu"
}

peer() {
  listen
  local entered; entered=$(date +%s%3N)
  gst-play-1.0 --no-interactive -q "$url" >/dev/null 2>&1 &
  local play=$!
  local first; heard
  local cpu; cpu=$(cpu_over "$play")
  kill "$play"; wait "$play" 2>/dev/null || true
  echo "$((first - entered)) $cpu"
}

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { sort -g | awk 'NR==1 {lo=$1} {hi=$1} END {printf "%s to %s", lo, hi}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / (b > 0 ? b : 1)}'; }

ot=(); oc=(); pt=(); pc=(); rt=(); rc=()
for i in $(seq 1 "$runs"); do
  read -r t c < <(ours); ot+=("$t"); oc+=("$c")
  read -r u d < <(peer); pt+=("$u"); pc+=("$d")
  rt+=("$(ratio "$t" "$u")"); rc+=("$(ratio "$c" "$d")")
  echo "run $i: to first sound Nimbrel $t ms, gst-play-1.0 $u ms; CPU over ${seconds} s Nimbrel $c ms, gst-play-1.0 $d ms"
done
m() { printf '%s\n' "$@" | median; }
s() { printf '%s\n' "$@" | spread; }
echo "to first sound (median of $runs): Nimbrel $(m "${ot[@]}") ms, gst-play-1.0 $(m "${pt[@]}") ms"
echo "CPU over ${seconds} s (median): Nimbrel $(m "${oc[@]}") ms, gst-play-1.0 $(m "${pc[@]}") ms"
echo "CPU ratio $(m "${rc[@]}") (pairs from $(s "${rc[@]}"))"
echo "time ratio $(m "${rt[@]}") (pairs from $(s "${rt[@]}"))"
echo "ratio $(awk -v a="$(m "${rt[@]}")" -v b="$(m "${rc[@]}")" 'BEGIN {print (a > b ? a : b)}')"
