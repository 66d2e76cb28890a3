#!/usr/bin/env bash
# A thousand files in a row: the player opens a 2 s MP3 and a 2 s H.264 MP4
# by turns through its remote's OpenUri, 0.3 s apart (tests/soak/run), and
# gst-play-1.0 is given the same alternating list, stepped to the next file
# 0.3 s after each one starts (bench/soak_peer.py). Both are read every
# EVERY (default 50) files: resident memory, descriptors, threads. Prints
# the two series side by side, then ours after the last open over ours after
# open 100 (flat memory), and on the last line ours over gst-play-1.0's after
# the last open. COUNT (default 1000) files; RUNS (default 1) alternating
# pairs of runs, the median ratios with the lowest and highest beside them.
# PLAYER (default build/bin/Zelvora) names another build of the player.
set -euo pipefail
count=${COUNT:-1000} every=${EVERY:-50} runs=${RUNS:-1} gap=0.3 base=100
root=$(pwd)
work=$(mktemp -d /tmp/zelko-soak-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
bash scripts/make-media "$work/clip.mp3" 2 2>/dev/null
bash scripts/make-media "$work/clip.mp4" 2 2>/dev/null

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {printf "%s to %s", a[1], a[NR]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }
rss_at() { awk -v n="$2" '$1 == "open" && $2 == n {print $3}' "$1"; }

flat=() peer=()
for run in $(seq 1 "$runs"); do
  # A failed soak still shows its series; it says itself what failed.
  bash tests/soak/run --count "$count" --every "$every" --gap "$gap" --base "$base" --media "$work" \
    --player "${PLAYER:-$root/build/bin/Zelvora}" --series "$work/ours.txt" >/dev/null || true
  python3 "$root/bench/soak_peer.py" "$count" "$every" "$gap" "$work/clip.mp3" "$work/clip.mp4" >"$work/peer.txt" ||
    echo "soak: gst-play-1.0's series ends early in run $run" >&2
  last=$((count - count % every))
  echo "run $run: open, then Zelvora's and gst-play-1.0's resident kB, descriptors, threads"
  join -j 2 -a 1 -e - -o 0,1.3,1.4,1.5,2.3,2.4,2.5 <(grep '^open' "$work/ours.txt" | sort -k2,2) \
    <(grep '^open' "$work/peer.txt" | sort -k2,2) |
    sort -n | awk '{printf "  %5s   %8s %4s %4s   %8s %4s %4s\n", $1, $2, $3, $4, $5, $6, $7}'
  flat+=("$(ratio "$(rss_at "$work/ours.txt" "$last")" "$(rss_at "$work/ours.txt" "$base")")")
  peer+=("$(ratio "$(rss_at "$work/ours.txt" "$last")" "$(rss_at "$work/peer.txt" "$last")")")
done
echo "Zelvora after open $last / after open $base: $(median "${flat[@]}") ($(spread "${flat[@]}"))"
echo "Zelvora / gst-play-1.0 after open $last: $(median "${peer[@]}") ($(spread "${peer[@]}"))"
echo "ratio $(median "${peer[@]}")"
