#!/usr/bin/env bash
# The cleaner's scan against fdfind (all its threads) given the same 23
# patterns as one case-insensitive regular expression over file names, and
# against GNU find with them as -iname alternatives (pruning dot-folders, as
# the scan does), on one generated tree of 200 000 files in 20 000 folders,
# warm cache, medians of RUNS alternating runs.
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
# The wildcards as one regular expression: `*` any run, `?` one character.
regex=$(printf '%s\n' "${patterns[@]}" | sed -e 's/[][\\.^$+(){}|]/\\&/g' -e 's/\*/.*/g' -e 's/?/./g' | paste -sd'|')
regex="(?s)^(?:$regex)\$"
run_find() { find "$tree" -xdev -mindepth 1 -name '.*' -prune -o ! -type d ! -type l \( "${expr[@]}" \) -print; }
run_fd() { fdfind --type f --one-file-system --ignore-case --no-ignore "$regex" "$tree"; }
run_ours() { ZELKO_DRIVE_C="$tree" "$root/build/bench/bench_scan" "$work/ours.txt" "$@"; }
seconds() {  # runs "$@" with its output to the file named first; prints its wall time
  local out=$1 s e; shift
  s=$(date +%s%N); "$@" >"$out"; e=$(date +%s%N)
  awk -v a="$s" -v b="$e" 'BEGIN {printf "%.4f", (b - a) / 1e9}'
}

run_find >/dev/null; run_fd >/dev/null; run_ours >/dev/null  # warm the cache
ours=(); finds=(); fds=()
for i in $(seq 1 "$runs"); do
  ours+=("$(run_ours | awk '/^scan_seconds/ {print $2}')")
  fds+=("$(seconds "$work/fd.txt" run_fd)")
  finds+=("$(seconds "$work/find.txt" run_find)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Per-run ratios ours/peer: "median lowest highest".
ratios() {
  local -n peer=$1
  for i in "${!ours[@]}"; do awk -v a="${ours[$i]}" -v b="${peer[$i]}" 'BEGIN {printf "%.3f\n", a / b}'; done |
    sort -g | awk '{a[NR]=$1} END {printf "%.2f %.2f %.2f", a[int((NR+1)/2)], a[1], a[NR]}'
}

# Same files found: the scan's entries in drive form, the peers' as paths.
sed 's|^C:||; s|\\|/|g' "$work/ours.txt" | sort -u >"$work/ours.set"
for peer in find fd; do
  sed "s|^$tree||" "$work/$peer.txt" | sort -u >"$work/$peer.set"
  if ! cmp -s "$work/ours.set" "$work/$peer.set"; then
    echo "the scan and $peer disagree:"; diff "$work/ours.set" "$work/$peer.set" | head -20; exit 1
  fi
done
echo "the scan, find and fdfind found the same $(wc -l <"$work/find.set") files (the scan lists $(wc -l <"$work/ours.txt") entries: a file matching two patterns is listed twice)"
run_ours --fill | awk '/^rss_kb/ {print "resident memory with 200000 entries in the results list: " $2 " kB"}'
echo "scan (median of $runs alternating runs): Brenvik $(median "${ours[@]}") s, fdfind $(median "${fds[@]}") s, find $(median "${finds[@]}") s"
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
read -r fm flo fhi <<<"$(ratios fds)"
read -r gm glo ghi <<<"$(ratios finds)"
echo "against fdfind per run: median $fm, lowest $flo, highest $fhi"
echo "ratio against find $gm (lowest $glo, highest $ghi)"
echo "ratio $fm"
