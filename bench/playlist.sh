#!/usr/bin/env bash
# The playlist's auto search against `find DIR -maxdepth 1 -type f` on one
# generated folder of 100 000 files, warm cache, medians of RUNS alternating
# runs; then both delete buttons on 100 000 entries.
set -euo pipefail
runs=${RUNS:-5}
root=$(pwd)
work=$(mktemp -d /tmp/zelko-playlist-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
dir="$work/folder"
mkdir "$dir"
python3 - "$dir" <<'EOF'
import os, sys
d = sys.argv[1]
kinds = ('mp3', 'mp4', 'wav', 'avi', 'mid')
for i in range(100000):
    open(os.path.join(d, 'track %06d.%s' % (i, kinds[i % 5])), 'w').close()
for i in range(20):
    os.mkdir(os.path.join(d, 'album %02d' % i))
EOF
echo "generated 100000 files and 20 folders in one folder"
run_find() { find "$dir" -maxdepth 1 -type f; }
run_ours() { ZELKO_DRIVE_C="$dir" "$root/build/bench/bench_playlist" "$work/ours.txt" "$@" 2>/dev/null; }

run_find >/dev/null; run_ours >/dev/null  # warm the cache
ours=(); theirs=()
for i in $(seq 1 "$runs"); do
  ours+=("$(run_ours | awk '/^search_seconds/ {print $2}')")
  s=$(date +%s%N); run_find >"$work/find.txt"; e=$(date +%s%N)
  theirs+=("$(awk -v a="$s" -v b="$e" 'BEGIN {printf "%.4f", (b - a) / 1e9}')")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
o=$(median "${ours[@]}"); t=$(median "${theirs[@]}")

# Same names listed: the playlist's entries against find's paths.
sort "$work/ours.txt" >"$work/ours.set"
sed "s|^$dir/||" "$work/find.txt" | sort >"$work/find.set"
if ! cmp -s "$work/ours.set" "$work/find.set"; then
  echo "the playlist and find disagree:"; diff "$work/ours.set" "$work/find.set" | head -20; exit 1
fi
echo "both listed the same $(wc -l <"$work/find.set") files"
run_ours --deletes | grep -v '^search_seconds\|^entries'
echo "auto search (median of $runs): Zelvora ${o} s, find ${t} s"
echo "ratio $(awk -v a="$o" -v b="$t" 'BEGIN {printf "%.2f", a / b}')"
