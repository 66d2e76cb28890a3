#!/usr/bin/env bash
# Time from process start until the main window's first frame is done, and resident
# memory one second after it, for Zelvora and for an empty 422x120 Qt Widgets
# window, alternating runs in the same session. Medians of RUNS runs each.
# Also, for scale, the empty window showing the player's four start-up texts in
# the player's faces: what any window showing them pays for its fonts.
set -euo pipefail
runs=${RUNS:-11}
root=$(pwd)
# A first start's state, the same at every run: the player saves its playlist
# when it is ended, and the home's would grow with whatever ran before.
state=$(mktemp -d /tmp/zelko-startup-state.XXXXXX)
trap 'rm -rf "$state"' EXIT
export XDG_STATE_HOME=$state

measure() {  # prints "<ms to shown> <rss kB>"
  local log; log=$(mktemp)
  local start; start=$(date +%s%3N)
  ZELKO_TRACE_SHOWN=1 "$@" 2>"$log" &
  local pid=$!
  local shown=""
  for _ in $(seq 1 400); do
    shown=$(grep -m1 '^zelko-shown' "$log" | cut -d' ' -f2 || true)
    [ -n "$shown" ] && break
    sleep 0.025
  done
  sleep 1
  local rss; rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -f "$log"
  [ -n "$shown" ] || { echo "no window shown by $*" >&2; exit 1; }
  echo "$((shown - start)) $rss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { sort -n | awk '{a[NR]=$1} END {printf "%s to %s", a[1], a[NR]}'; }

ours_t=(); ours_m=(); peer_t=(); peer_m=(); text_t=(); text_m=()
for i in $(seq 1 "$runs"); do
  read -r t m < <(measure "$root/build/bin/Zelvora"); ours_t+=("$t"); ours_m+=("$m")
  read -r t m < <(measure "$root/build/bench/bench_empty_window"); peer_t+=("$t"); peer_m+=("$m")
  read -r t m < <(measure env ZELKO_EMPTY_TEXT=1 "$root/build/bench/bench_empty_window"); text_t+=("$t"); text_m+=("$m")
done
ot=$(printf '%s\n' "${ours_t[@]}" | median); om=$(printf '%s\n' "${ours_m[@]}" | median)
pt=$(printf '%s\n' "${peer_t[@]}" | median); pm=$(printf '%s\n' "${peer_m[@]}" | median)
tt=$(printf '%s\n' "${text_t[@]}" | median); tm=$(printf '%s\n' "${text_m[@]}" | median)
echo "start to main window shown (median of $runs): Zelvora ${ot} ms ($(printf '%s\n' "${ours_t[@]}" | spread))," \
  "empty Qt window ${pt} ms ($(printf '%s\n' "${peer_t[@]}" | spread))"
echo "resident memory after start-up (median):     Zelvora ${om} kB ($(printf '%s\n' "${ours_m[@]}" | spread))," \
  "empty Qt window ${pm} kB ($(printf '%s\n' "${peer_m[@]}" | spread))"
echo "for scale, the empty window with the player's four texts in its faces: ${tt} ms ($(printf '%s\n' "${text_t[@]}" | spread)), ${tm} kB;" \
  "$(awk -v a="$tt" -v b="$pt" -v c="$tm" -v d="$pm" 'BEGIN {printf "%.2f and %.2f", a / b, c / d}') × the empty window's time and memory"
echo "memory ratio $(awk -v a="$om" -v b="$pm" 'BEGIN {printf "%.2f", a / b}')"
echo "ratio $(awk -v a="$ot" -v b="$pt" 'BEGIN {printf "%.2f", a / b}')"
