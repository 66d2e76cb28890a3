#!/usr/bin/env bash
# Time from process start to the bar's page having loaded, and the
# proportional memory (PSS) of all its processes one second later, for Nimbrel
# and for a bare Qt WebEngine window of the bar's size loading the same page,
# alternating runs in the same session. Medians of RUNS runs each.
set -euo pipefail
runs=${RUNS:-7}
root=$(pwd)
page="$root/build/bin/assets/nimbrel/page"

descendants() {  # the process and everything below it
  echo "$1"
  local child
  for child in $(pgrep -P "$1" || true); do descendants "$child"; done
}

pss() {  # kB, summed over the process tree
  local total=0 p kb
  for p in $(descendants "$1"); do
    kb=$(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${kb:-0}))
  done
  echo "$total"
}

measure() {  # prints "<ms to loaded> <pss kB>"
  local log; log=$(mktemp)
  local start; start=$(date +%s%3N)
  ZELKO_NO_SOUND=1 ZELKO_TRACE_LOADED=1 "$@" 2>"$log" &
  local pid=$!
  local loaded=""
  for _ in $(seq 1 600); do
    loaded=$(grep -m1 '^zelko-loaded [0-9]* ok' "$log" | cut -d' ' -f2 || true)
    [ -n "$loaded" ] && break
    sleep 0.02
  done
  sleep 1
  local mem; mem=$(pss "$pid")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -f "$log"
  [ -n "$loaded" ] || { echo "no page loaded by $*" >&2; exit 1; }
  echo "$((loaded - start)) $mem"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# The mouse over the bar's place, so that it stays docked while measured.
xdotool mousemove 500 40 2>/dev/null || true
ours_t=(); ours_m=(); peer_t=(); peer_m=()
for i in $(seq 1 "$runs"); do
  read -r t m < <(measure "$root/build/bin/Nimbrel"); ours_t+=("$t"); ours_m+=("$m")
  read -r t m < <(measure "$root/build/bench/bench_bare_webengine" "$page"); peer_t+=("$t"); peer_m+=("$m")
done
ot=$(printf '%s\n' "${ours_t[@]}" | median); om=$(printf '%s\n' "${ours_m[@]}" | median)
pt=$(printf '%s\n' "${peer_t[@]}" | median); pm=$(printf '%s\n' "${peer_m[@]}" | median)
echo "start to page loaded (median of $runs): Nimbrel ${ot} ms, bare WebEngine window ${pt} ms"
echo "PSS of all processes 1 s later (median): Nimbrel ${om} kB, bare WebEngine window ${pm} kB"
echo "memory ratio $(awk -v a="$om" -v b="$pm" 'BEGIN {printf "%.2f", a / b}')"
echo "ratio $(awk -v a="$ot" -v b="$pt" 'BEGIN {printf "%.2f", a / b}')"
