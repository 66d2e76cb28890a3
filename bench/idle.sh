#!/usr/bin/env bash
# CPU used over IDLE_SECONDS (default 60) by Zelvora with nothing open and by
# an empty Qt window, both started together and measured over the same
# seconds, RUNS times (default 3); also the sound server's CPU over those
# seconds, which is the player's doing (the empty window never talks to it).
# Times come from the scheduler's per-thread nanosecond counters, since
# 0.05 % of a minute is only 30 ms, three clock ticks.
set -euo pipefail
runs=${RUNS:-3}
seconds=${IDLE_SECONDS:-60}
root=$(pwd)

cpu_ns() {  # on-CPU nanoseconds of every thread of process $1
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d\n", s}'
}

wait_shown() {  # $1 log file, $2 pid
  for _ in $(seq 1 400); do
    grep -q '^zelko-shown' "$1" && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.025
  done
  echo "no window shown" >&2
  return 1
}

percent() { awk -v ns="$1" -v s="$seconds" 'BEGIN {printf "%.4f", ns / (s * 1e9) * 100}'; }

one_run() {  # prints "<ours %> <peer %> <server %>"
  local work; work=$(mktemp -d)
  ZELKO_TRACE_SHOWN=1 "$root/build/bin/Zelvora" 2>"$work/ours.log" &
  local ours=$!
  ZELKO_TRACE_SHOWN=1 "$root/build/bench/bench_empty_window" 2>"$work/peer.log" &
  local peer=$!
  wait_shown "$work/ours.log" "$ours" && wait_shown "$work/peer.log" "$peer"
  sleep 2  # start-up work settles
  local o0 p0 s0=0 o1 p1 s1=0
  o0=$(cpu_ns "$ours"); p0=$(cpu_ns "$peer"); [ -n "${ZELKO_PULSE_PID:-}" ] && s0=$(cpu_ns "$ZELKO_PULSE_PID")
  sleep "$seconds"
  o1=$(cpu_ns "$ours"); p1=$(cpu_ns "$peer"); [ -n "${ZELKO_PULSE_PID:-}" ] && s1=$(cpu_ns "$ZELKO_PULSE_PID")
  kill "$ours" "$peer"; wait "$ours" "$peer" 2>/dev/null || true
  rm -rf "$work"
  echo "$(percent $((o1 - o0))) $(percent $((p1 - p0))) $(percent $((s1 - s0)))"
}

stats() { sort -g | awk '{a[NR]=$1} END {printf "%s (%s to %s)", a[int((NR+1)/2)], a[1], a[NR]}'; }

ours=(); peer=(); server=()
for _ in $(seq 1 "$runs"); do
  read -r o p s < <(one_run); ours+=("$o"); peer+=("$p"); server+=("$s")
done
echo "idle CPU over ${seconds} s, median of $runs (lowest to highest):"
echo "  Zelvora with nothing open: $(printf '%s\n' "${ours[@]}" | stats) %"
echo "  empty Qt window:           $(printf '%s\n' "${peer[@]}" | stats) %"
[ -n "${ZELKO_PULSE_PID:-}" ] && echo "  sound server meanwhile:    $(printf '%s\n' "${server[@]}" | stats) %"
om=$(printf '%s\n' "${ours[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
pm=$(printf '%s\n' "${peer[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "ratio $(awk -v a="$om" -v b="$pm" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "inf"}')"
