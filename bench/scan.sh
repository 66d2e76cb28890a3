#!/usr/bin/env bash
# The cleaner's scan against fdfind (all its threads) given the same 23
# patterns as one case-insensitive regular expression over file names, and
# against GNU find with them as -iname alternatives (pruning dot-folders, as
# the scan does), on one generated tree of 200 000 files in 20 000 folders,
# warm cache, medians of RUNS alternating runs. Also how long the window's
# events waited at most during the scan (and the 99th percentile of the
# waits), there and on the same tree with one folder of 200 000 junk files.
set -euo pipefail
runs=${RUNS:-5}
root=$(pwd)
work=$(mktemp -d /tmp/zelko-scan-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
source bench/scan_peers.bash
tree="$work/tree"
mkdir "$tree"
echo "generating $(python3 bench/make_junk_tree.py "$tree") files ..."

run_find "$tree" >/dev/null; run_fd "$tree" >/dev/null; run_ours "$tree" /dev/null >/dev/null  # warm the cache
ours=(); finds=(); fds=(); stalls=(); p99s=()
for i in $(seq 1 "$runs"); do
  out=$(run_ours "$tree" "$work/ours.txt")
  ours+=("$(field scan_seconds <<<"$out")"); stalls+=("$(field scan_longest_stall_ms <<<"$out")")
  p99s+=("$(field scan_p99_stall_ms <<<"$out")")
  fds+=("$(seconds "$work/fd.txt" run_fd "$tree")")
  finds+=("$(seconds "$work/find.txt" run_find "$tree")")
done
same_files "$tree" "$work/ours.txt" "$work/find.txt" "$work/fd.txt"
echo "the scan, find and fdfind found the same $(wc -l <"$work/find.txt.set") files (the scan lists $(wc -l <"$work/ours.txt") entries: a file matching two patterns is listed twice)"
run_ours "$tree" /dev/null --fill 200000 | awk '/^rss_kb_with_200000/ {print "resident memory with 200000 entries in the results list: " $2 " kB"}'
echo "scan (median of $runs alternating runs): Brenvik $(median "${ours[@]}") s, fdfind $(median "${fds[@]}") s, find $(median "${finds[@]}") s"
echo "longest wait for the window's events: median $(median "${stalls[@]}") ms ($(spread "${stalls[@]}")), 99th percentile $(median "${p99s[@]}") ms"
load_line

# One folder of 200 000 junk files in the middle of the walk.
python3 bench/make_junk_tree.py "$tree.big" --big-folder 200000 >/dev/null
run_ours "$tree.big" /dev/null >/dev/null
big=(); bigStalls=(); bigP99s=()
for i in $(seq 1 "$runs"); do
  out=$(run_ours "$tree.big" /dev/null)
  big+=("$(field scan_seconds <<<"$out")"); bigStalls+=("$(field scan_longest_stall_ms <<<"$out")")
  bigP99s+=("$(field scan_p99_stall_ms <<<"$out")")
done
echo "with a folder of 200000 junk files ($(field entries <<<"$out") entries): scan $(median "${big[@]}") s ($(spread "${big[@]}")), longest wait for the window's events $(median "${bigStalls[@]}") ms ($(spread "${bigStalls[@]}")), 99th percentile $(median "${bigP99s[@]}") ms"
load_line
read -r fm flo fhi <<<"$(ratios ours fds)"
read -r gm glo ghi <<<"$(ratios ours finds)"
echo "against fdfind per run: median $fm, lowest $flo, highest $fhi"
echo "ratio against find $gm (lowest $glo, highest $ghi)"
echo "ratio $fm"
