#!/usr/bin/env bash
# CPU used over IDLE_SECONDS (default 60) by Zelvora with nothing open and by
# an empty Qt window, both started together and measured over the same
# seconds, RUNS times (default 3). Also the sound server's CPU over those
# seconds, and over FLOOR_SECONDS (default 15) just before with neither
# program running: its null sink keeps it busy on its own, and only the
# difference is the player's doing (the empty window never talks to it).
# A third program, the same empty window woken every 100 ms by a timer that
# does nothing, shows what the player's 100 ms volume tick costs by itself.
# Times come from the scheduler's per-thread nanosecond counters, since
# 0.05 % of a minute is only 30 ms, three clock ticks.
set -euo pipefail
runs=${RUNS:-3}
seconds=${IDLE_SECONDS:-60}
floor_seconds=${FLOOR_SECONDS:-15}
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

percent() { awk -v ns="$1" -v s="${2:-$seconds}" 'BEGIN {printf "%.4f", ns / (s * 1e9) * 100}'; }

server_alone() {  # the sound server's own CPU, in percent
  [ -n "${ZELKO_PULSE_PID:-}" ] || { echo 0; return; }
  local s0 s1
  s0=$(cpu_ns "$ZELKO_PULSE_PID"); sleep "$floor_seconds"; s1=$(cpu_ns "$ZELKO_PULSE_PID")
  percent $((s1 - s0)) "$floor_seconds"
}

one_run() {  # prints "<ours %> <peer %> <server %> <server alone %> <ticking peer %>"
  local alone; alone=$(server_alone)
  local work; work=$(mktemp -d)
  ZELKO_TRACE_SHOWN=1 "$root/build/bin/Zelvora" 2>"$work/ours.log" &
  local ours=$!
  ZELKO_TRACE_SHOWN=1 "$root/build/bench/bench_empty_window" 2>"$work/peer.log" &
  local peer=$!
  ZELKO_EMPTY_TICK_MS=100 ZELKO_TRACE_SHOWN=1 "$root/build/bench/bench_empty_window" 2>"$work/tick.log" &
  local tick=$!
  wait_shown "$work/ours.log" "$ours" && wait_shown "$work/peer.log" "$peer" && wait_shown "$work/tick.log" "$tick"
  # Start-up work settles, and the start-up chime has played out: its
  # stream is no part of idling.
  for _ in $(seq 1 200); do
    [ -z "$(pactl list short sink-inputs 2>/dev/null)" ] && break
    sleep 0.1
  done
  sleep 2
  local o0 p0 t0 s0=0 o1 p1 t1 s1=0
  o0=$(cpu_ns "$ours"); p0=$(cpu_ns "$peer"); t0=$(cpu_ns "$tick")
  [ -n "${ZELKO_PULSE_PID:-}" ] && s0=$(cpu_ns "$ZELKO_PULSE_PID")
  sleep "$seconds"
  o1=$(cpu_ns "$ours"); p1=$(cpu_ns "$peer"); t1=$(cpu_ns "$tick")
  [ -n "${ZELKO_PULSE_PID:-}" ] && s1=$(cpu_ns "$ZELKO_PULSE_PID")
  kill "$ours" "$peer" "$tick"; wait "$ours" "$peer" "$tick" 2>/dev/null || true
  rm -rf "$work"
  echo "$(percent $((o1 - o0))) $(percent $((p1 - p0))) $(percent $((s1 - s0))) $alone $(percent $((t1 - t0)))"
}

stats() { sort -g | awk '{a[NR]=$1} END {printf "%s (%s to %s)", a[int((NR+1)/2)], a[1], a[NR]}'; }

ours=(); peer=(); server=(); alone=(); ticking=()
for _ in $(seq 1 "$runs"); do
  read -r o p s a t < <(one_run); ours+=("$o"); peer+=("$p"); server+=("$s"); alone+=("$a"); ticking+=("$t")
done
echo "idle CPU over ${seconds} s, median of $runs (lowest to highest):"
echo "  Zelvora with nothing open: $(printf '%s\n' "${ours[@]}" | stats) %"
echo "  empty Qt window:           $(printf '%s\n' "${peer[@]}" | stats) %"
echo "  the same with a 100 ms tick: $(printf '%s\n' "${ticking[@]}" | stats) %"
if [ -n "${ZELKO_PULSE_PID:-}" ]; then
  echo "  sound server meanwhile:    $(printf '%s\n' "${server[@]}" | stats) %"
  echo "  sound server on its own:   $(printf '%s\n' "${alone[@]}" | stats) %"
fi
om=$(printf '%s\n' "${ours[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
pm=$(printf '%s\n' "${peer[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "ratio $(awk -v a="$om" -v b="$pm" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "inf"}')"
