#!/usr/bin/env bash
# Time from a second start of each program, with the first one running, to
# the second's exit once it has handed over: over a private session bus and
# over the runtime folder's socket. The peer: an empty Qt Widgets window's
# start to its first frame, what any program pays to show itself at all.
# Medians of RUNS (default 9) alternating runs.
set -euo pipefail
runs=${RUNS:-9}
root=$(pwd)
work=$(mktemp -d)
pids=()
bus_pid=
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; [ -n "$bus_pid" ] && kill "$bus_pid"; rm -rf "$work"' EXIT
export ZELKO_NO_SOUND=1 XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
export PULSE_SERVER=${PULSE_SERVER:-unix:${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native}

holds_name() {
  if [ "$transport" = bus ]; then
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner "org.zelko.$1" 2>/dev/null | grep -q true
  else
    [ -S "$XDG_RUNTIME_DIR/zelko/$1.socket" ]
  fi
}

ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

peer() {  # ms from start to the empty window's first frame
  local log="$work/peer.log" start shown
  start=$(date +%s%N)
  "$root/build/bench/bench_empty_window" 2>"$log" &
  local pid=$!
  for _ in $(seq 1 400); do grep -q '^zelko-shown' "$log" && break; sleep 0.01; done
  shown=$(awk '/^zelko-shown/ {print $2; exit}' "$log")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo $((shown - start / 1000000))
}

second() {  # ms from a second start to its exit
  local start
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo "a second $* failed" >&2; exit 1; }
  ms_since "$start"
}

declare -A result
peers=()
for transport in bus socket; do
  export XDG_RUNTIME_DIR="$work/run-$transport"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  if [ "$transport" = bus ]; then
    read -r address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -s -d ' ')
    export DBUS_SESSION_BUS_ADDRESS=$address
  else
    kill "$bus_pid"; bus_pid=
    unset DBUS_SESSION_BUS_ADDRESS
  fi
  for program in Zelvora Brenvik Nimbrel; do
    "$root/build/bin/$program" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 1 300); do holds_name "$program" && break; sleep 0.05; done
    holds_name "$program" || { echo "$program never held its name" >&2; exit 1; }
    times=()
    for _ in $(seq 1 "$runs"); do
      times+=("$(second "$root/build/bin/$program")")
      peers+=("$(peer)")
    done
    result[$transport-$program]=$(printf '%s\n' "${times[@]}" | median)
    kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true
  done
done
p=$(printf '%s\n' "${peers[@]}" | median)
for transport in bus socket; do
  echo "second start to exit, $transport (median of $runs): Zelvora ${result[$transport-Zelvora]} ms," \
    "Brenvik ${result[$transport-Brenvik]} ms, Nimbrel ${result[$transport-Nimbrel]} ms"
done
echo "empty Qt window, start to first frame (median of ${#peers[@]}): ${p} ms"
worst=$(printf '%s\n' "${result[@]}" | sort -n | tail -1)
echo "ratio $(awk -v a="$worst" -v b="$p" 'BEGIN {printf "%.2f", a / b}')"
