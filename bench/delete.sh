#!/usr/bin/env bash
# The cleaner's delete button on 50 000 ticked entries (their files, their list
# entries and 50 000 log lines) against `find DIR -type f -name PATTERN -delete`
# on the same files, each on a freshly generated tree, warm cache, medians of
# RUNS alternating runs. The trees live in RAM (BENCH_DIR, /dev/shm by default)
# so that a busy shared disk neither hides the work nor drowns it in noise;
# BENCH_DIR=/tmp measures on disk.
set -euo pipefail
runs=${RUNS:-5}
root=$(pwd)
base=${BENCH_DIR:-/dev/shm}
[ -d "$base" ] && [ -w "$base" ] || base=/tmp
work=$(mktemp -d "$base/zelko-delete-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
fresh() { rm -rf "$work/tree"; mkdir "$work/tree"; python3 bench/make_delete_tree.py "$work/tree" >/dev/null; sync; }
run_ours() { ZELKO_DRIVE_C="$work/tree" "$root/build/bench/bench_delete"; }
run_find() { find "$work/tree" -type f -name '*.tmp' -delete; }
check() {  # every junk file gone, every plain file kept
  local left kept; left=$(find "$work/tree" -name '*.tmp' | wc -l); kept=$(find "$work/tree" -name keep.txt | wc -l)
  [ "$left" -eq 0 ] && [ "$kept" -eq 500 ] || { echo "$1 left $left junk files and kept $kept of 500" >&2; exit 1; }
}

ours=(); theirs=(); stalls=()
for i in $(seq 1 "$runs"); do
  fresh
  out=$(run_ours)
  check Brenvik
  echo "$out" | grep -q '^entries 50000$' || { echo "the scan found: $out" >&2; exit 1; }
  echo "$out" | grep -q '^left 0$' || { echo "entries left: $out" >&2; exit 1; }
  echo "$out" | grep -q '^log_lines 50000$' || { echo "log: $out" >&2; exit 1; }
  ours+=("$(echo "$out" | awk '/^delete_seconds/ {print $2}')")
  stalls+=("$(echo "$out" | awk '/^delete_longest_stall_ms/ {print $2}')")
  fresh
  s=$(date +%s%N); run_find; e=$(date +%s%N)
  check find
  theirs+=("$(awk -v a="$s" -v b="$e" 'BEGIN {printf "%.4f", (b - a) / 1e9}')")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
o=$(median "${ours[@]}"); t=$(median "${theirs[@]}")
echo "runs: Brenvik ${ours[*]}; find ${theirs[*]}"
for i in "${!ours[@]}"; do awk -v a="${ours[$i]}" -v b="${theirs[$i]}" 'BEGIN {printf "%.3f\n", a / b}'; done | sort -g |
  awk '{a[NR]=$1} END {printf "per pair of runs: median %.2f, lowest %.2f, highest %.2f\n", a[int((NR+1)/2)], a[1], a[NR]}'
echo "delete 50000 files in $base (median of $runs): Brenvik ${o} s, find ${t} s"
echo "longest wait for the window's events during the click: median $(median "${stalls[@]}") ms ($(printf '%s\n' "${stalls[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%s to %s", a[1], a[NR]}'))"
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
echo "ratio $(awk -v a="$o" -v b="$t" 'BEGIN {printf "%.2f", a / b}')"
