#!/usr/bin/env bash
# One of each program per session, with the real programs on the X server:
# over a private session bus, then over the runtime folder's socket with no
# bus at all. A second start hands over and ends (its time is printed): the
# player's files play and join its playlist (kept at its end), the minimised
# windows come back and the bar comes down from the edge; a crashed first
# instance of each never blocks the next start, and --new-instance starts one
# beside it. Exit 77 (skipped) without a display or a sound server.
#   one_instance.sh ZELVORA BRENVIK NIMBREL MAKE_MEDIA
source "$(dirname "$0")/../support/find_window.sh"
set -u
zelvora=$(readlink -f "$1") brenvik=$(readlink -f "$2") nimbrel=$(readlink -f "$3") make_media=$4
[ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 || exit 77
pactl info >/dev/null 2>&1 || exit 77
export PULSE_SERVER=${PULSE_SERVER:-unix:${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native}
export ZELKO_NO_SOUND=1

work=$(mktemp -d)
pids=()
bus_pid=
cleanup() {
  local p
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($transport): $*"; for f in "$work"/*.log; do [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" | tail -5; done; exit 1; }

media="$work/音乐 one"
mkdir -p "$media"
for f in "a b" rel one two three; do "$make_media" "$media/$f.mp3" 1 || fail "no clips"; done

# wait_until SECONDS COMMAND...: polls the command until it succeeds.
wait_until() {
  local seconds=$1 i
  shift
  for i in $(seq 1 $((seconds * 20))); do "$@" && return 0; sleep 0.05; done
  return 1
}
# Minimised: some window managers unmap the window, others only say so in its state.
iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
viewable() { ! iconic "$1" && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
gone() { iconic "$1"; }
holds_name() {  # the name PROGRAM is held, on the bus or by a listening socket
  if [ "$transport" = bus ]; then
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner "org.zelko.$1" 2>/dev/null | grep -q true
  else
    [ -S "$XDG_RUNTIME_DIR/zelko/$1.socket" ]
  fi
}

# first PROGRAM TITLE [ARGS]: starts it, sets $pid and $win once it holds its name and shows.
first() {
  local program=$1 title=$2
  shift 2
  "$program" "$@" >>"$work/$(basename "$program").log" 2>&1 &
  pid=$!
  pids+=("$pid")
  win=$(find_window "$pid" "$title" 30) || fail "$(basename "$program") never showed"
  wait_until 10 holds_name "$(basename "$program")" || fail "$(basename "$program") holds no name"
}

# second PROGRAM [ARGS]: starts it again; it must end by itself, with 0, and leave the first alone.
second() {
  local program=$1 started ended status
  shift
  started=$(date +%s%N)
  timeout 10 "$program" "$@" >>"$work/second.log" 2>&1
  status=$?
  ended=$(date +%s%N)
  [ "$status" = 0 ] || fail "a second $(basename "$program") ended with $status"
  kill -0 "$pid" 2>/dev/null || fail "the first $(basename "$program") ended"
  echo "  $transport: a second $(basename "$program") $* handed over and ended in $(((ended - started) / 1000000)) ms"
}

stop() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }

# Three files opened at once, each by a start of its own, as a file manager
# does: one player stays and lists all three.
check_burst() {
  local state="$XDG_STATE_HOME/zelko/zelvora.state" p f
  burst=()
  for f in one two three; do
    "$zelvora" "$media/$f.mp3" >>"$work/Zelvora.log" 2>&1 &
    burst+=($!)
  done
  pids+=("${burst[@]}")
  wait_until 20 one_left || fail "$(running "${burst[@]}" | wc -w) of three players are still running"
  p=$(running "${burst[@]}")
  [ -n "$p" ] || fail "none of the three players stayed"
  find_window "$p" '^ZelvoraXP版$' 30 >/dev/null || fail "the player that stayed shows no window"
  stop "$p"
  for f in one two three; do
    grep -qxF "entry 0 \"$media/$f.mp3\"" "$state" || fail "$f.mp3 is not in the playlist: $(cat "$state")"
  done
  rm -f "$state"
  echo "  $transport: three players started at once: one stayed, with all three files"
}
# running PID...: those still running (an ended child stays a zombie until waited for).
running() { local p; for p in "$@"; do ps -o stat= -p "$p" 2>/dev/null | grep -qv Z && echo "$p"; done; }
one_left() { [ "$(running "${burst[@]}" | wc -l)" -le 1 ]; }

check_player() {
  local log="$work/mci-$transport.log" state="$XDG_STATE_HOME/zelko/zelvora.state"
  check_burst
  ZELKO_MCI_LOG="$log" first "$zelvora" '^ZelvoraXP版$'
  # Relative names count from where the second start was made.
  pushd "$media" >/dev/null
  second "$zelvora" "$media/a b.mp3" rel.mp3
  popd >/dev/null
  wait_until 10 grep -qF "open \"$media/a b.mp3\"" "$log" || fail "the first file was not opened"
  wait_until 10 grep -q $'^play MCI\t0' "$log" || fail "the first file was not played"
  xdotool windowminimize --sync "$win" 2>/dev/null
  wait_until 5 gone "$win" || fail "the panel did not minimise"
  second "$zelvora"
  wait_until 5 viewable "$win" || fail "a second start did not bring the panel back"
  # A termination ends it as its close does: its playlist is kept.
  stop "$pid"
  grep -qxF "entry 0 \"$media/a b.mp3\"" "$state" && grep -qxF "entry 0 \"$media/rel.mp3\"" "$state" ||
    fail "the playlist was not kept: $(cat "$state" 2>/dev/null)"
  echo "  $transport: the player played the first file, kept both in its playlist, came back from minimised"
}

check_cleaner() {
  first "$brenvik" '^ZelkoBrenvik$'
  xdotool windowminimize --sync "$win" 2>/dev/null
  wait_until 5 gone "$win" || fail "the cleaner did not minimise"
  second "$brenvik"
  wait_until 5 viewable "$win" || fail "a second start did not bring the cleaner back"
  stop "$pid"
  echo "  $transport: the cleaner came back from minimised"
}

# after_crash PROGRAM TITLE: killed outright, the program leaves its socket (or
# nothing, on the bus); the next start runs all the same and takes later starts
# over, and --new-instance runs one beside it.
after_crash() {
  local program=$1 title=$2 name other
  name=$(basename "$program")
  first "$program" "$title"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  [ "$transport" = bus ] || [ -S "$XDG_RUNTIME_DIR/zelko/$name.socket" ] || fail "the crash left no socket to take over"
  first "$program" "$title"
  second "$program"

  "$program" --new-instance >>"$work/$name.log" 2>&1 &
  other=$!
  pids+=("$other")
  find_window "$other" "$title" 30 >/dev/null || fail "--new-instance did not start a $name beside it"
  kill -0 "$pid" 2>/dev/null || fail "the first $name ended"
  stop "$other"
  stop "$pid"
  echo "  $transport: $name started after a crash of the first, and --new-instance ran beside it"
}

top_of() { xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left Y/ {print $4}'; }
at_top() { [ "$(top_of "$1")" = "$2" ]; }

check_bar() {
  xdotool mousemove 500 40
  first "$nimbrel" '^ZelkoNimbrelXP版$'
  # Away from it, the bar slides up to its last row; under where it docks
  # (not at the edge) the mouse leaves it there.
  xdotool mousemove 600 500
  wait_until 10 at_top "$win" -92 || fail "the bar did not slide up (top $(top_of "$win"))"
  xdotool mousemove 500 40
  second "$nimbrel"
  wait_until 5 at_top "$win" 0 || fail "a second start did not bring the bar down (top $(top_of "$win"))"
  stop "$pid"
  echo "  $transport: the bar came down from the edge"
}

for transport in bus socket; do
  export XDG_RUNTIME_DIR="$work/run-$transport" XDG_STATE_HOME="$work/state-$transport" XDG_CONFIG_HOME="$work/config-$transport"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  if [ "$transport" = bus ]; then
    read -r address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -s -d ' ')
    export DBUS_SESSION_BUS_ADDRESS=$address
  else
    kill "$bus_pid" 2>/dev/null
    bus_pid=
    unset DBUS_SESSION_BUS_ADDRESS
  fi
  check_player
  check_cleaner
  check_bar
  after_crash "$zelvora" '^ZelvoraXP版$'
  after_crash "$brenvik" '^ZelkoBrenvik$'
  after_crash "$nimbrel" '^ZelkoNimbrelXP版$'
  if [ "$transport" = bus ] && [ -n "$(ls -A "$XDG_RUNTIME_DIR/zelko" 2>/dev/null)" ]; then
    fail "with a bus, no socket is made"
  fi
done
echo "one instance of each, over the bus and over the socket"
