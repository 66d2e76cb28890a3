#!/usr/bin/env bash
# The cleaner's scan against GNU find with the same 23 patterns as -iname
# alternatives (pruning dot-folders, as the scan does), on one generated tree
# of 200 000 files in 20 000 folders, warm cache, medians of RUNS alternating runs.
set -euo pipefail
runs=${RUNS:-5}
root=$(pwd)
work=$(mktemp -d /tmp/zelko-scan-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir "$tree"
echo "generating $(python3 bench/make_junk_tree.py "$tree") files ..."
patterns=('*.tmp' '*.gid' '*.old' '*.??$' '*.~*' '*.bak' 'chklist.*' 'chk.*' '*.ftg' '*.fts' '~*.*' '*._mp'
          '*.syd' '*.wbk' '*.xlx' '*.cdr_' '*.#Res' '*.$$$' '*.@@@' '*.---' 'mscreate.dir' '0???????.nch' '~hh')
expr=()
for p in "${patterns[@]}"; do expr+=(-o -iname "$p"); done
expr=("${expr[@]:1}")
run_find() { find "$tree" -xdev -mindepth 1 -name '.*' -prune -o ! -type d ! -type l \( "${expr[@]}" \) -print; }
run_ours() { ZELKO_DRIVE_C="$tree" "$root/build/bench/bench_scan" "$work/ours.txt" "$@"; }

run_find >/dev/null; run_ours >/dev/null  # warm the cache
ours=(); theirs=()
for i in $(seq 1 "$runs"); do
  ours+=("$(run_ours | awk '/^scan_seconds/ {print $2}')")
  s=$(date +%s%N); run_find >"$work/find.txt"; e=$(date +%s%N)
  theirs+=("$(awk -v a="$s" -v b="$e" 'BEGIN {printf "%.4f", (b - a) / 1e9}')")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
o=$(median "${ours[@]}"); t=$(median "${theirs[@]}")

# Same files found: the scan's entries in drive form, find's as paths.
sed 's|^C:||; s|\\|/|g' "$work/ours.txt" | sort -u >"$work/ours.set"
sed "s|^$tree||" "$work/find.txt" | sort -u >"$work/find.set"
if ! cmp -s "$work/ours.set" "$work/find.set"; then
  echo "the scan and find disagree:"; diff "$work/ours.set" "$work/find.set" | head -20; exit 1
fi
echo "both found the same $(wc -l <"$work/find.set") files (the scan lists $(wc -l <"$work/ours.txt") entries: a file matching two patterns is listed twice)"
run_ours --fill | awk '/^rss_kb/ {print "resident memory with 200000 entries in the results list: " $2 " kB"}'
echo "scan (median of $runs): Brenvik ${o} s, find ${t} s"
echo "ratio $(awk -v a="$o" -v b="$t" 'BEGIN {printf "%.2f", a / b}')"
