#!/usr/bin/env bash
# The cleaner's scan of a million files (100 000 of them junk) in 100 000
# folders against fdfind, as bench/scan.sh measures it (medians of RUNS
# alternating runs, warm cache), and the results list's resident memory with
# what the scan found and filled up to 1 000 000 entries. The tree is made
# once per run in BENCH_DIR (/dev/shm by default, else /tmp) and skipped with a
# message where there is no room for it; BENCH_TREE names one made before.
set -euo pipefail
runs=${RUNS:-5}
root=$(pwd)
source bench/scan_peers.bash
base=${BENCH_DIR:-/dev/shm}
[ -d "$base" ] && [ -w "$base" ] || base=/tmp
work=$(mktemp -d "$base/zelko-scan-1m.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=${BENCH_TREE:-$work/tree}
if [ -z "${BENCH_TREE:-}" ]; then
  read -r kb inodes <<<"$(df --output=avail,iavail "$base" | tail -1)"
  # A million empty files: about a kilobyte of RAM or disk each for their inodes and names.
  if [ "$kb" -lt 2000000 ] || { [ "$inodes" != "-" ] && [ "$inodes" -lt 1200000 ]; }; then
    echo "skipped: $base has $kb kB and $inodes inodes free, the tree needs about 2 GB and 1 200 000"
    echo "ratio skipped"
    exit 0
  fi
  mkdir "$tree"
  echo "generating $(python3 bench/make_junk_tree.py "$tree" --tops 100 --junk-every 10) files in $base ..."
fi

run_fd "$tree" >/dev/null; run_ours "$tree" /dev/null >/dev/null  # warm the cache
ours=(); fds=(); stalls=()
for i in $(seq 1 "$runs"); do
  out=$(run_ours "$tree" "$work/ours.txt")
  ours+=("$(field scan_seconds <<<"$out")"); stalls+=("$(field scan_longest_stall_ms <<<"$out")")
  fds+=("$(seconds "$work/fd.txt" run_fd "$tree")")
done
same_files "$tree" "$work/ours.txt" "$work/fd.txt"
echo "the scan and fdfind found the same $(wc -l <"$work/fd.txt.set") files (the scan lists $(wc -l <"$work/ours.txt") entries)"
memory=$(run_ours "$tree" /dev/null --fill 1000000)
echo "$memory" | awk -F'[_ ]' '/^rss_kb_with_/ {printf "resident memory with %s entries in the results list: %s kB\n", $4, $6}'
echo "scan (median of $runs alternating runs): Brenvik $(median "${ours[@]}") s ($(spread "${ours[@]}")), fdfind $(median "${fds[@]}") s ($(spread "${fds[@]}"))"
echo "longest wait for the window's events: median $(median "${stalls[@]}") ms ($(spread "${stalls[@]}"))"
load_line
read -r fm flo fhi <<<"$(ratios ours fds)"
echo "against fdfind per run: median $fm, lowest $flo, highest $fhi"
echo "ratio $fm"
