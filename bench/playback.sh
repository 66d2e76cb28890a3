#!/usr/bin/env bash
# CPU seconds and peak resident memory to play the same 20 s MP3 and 20 s
# video (H.264 640x360 with AAC) to their end: Zelvora (started on the file,
# as "Open with" does) against gst-play-1.0, in the same session. The player
# is ended once it has closed the device at the end of the media.
# RUNS (default 5) alternating pairs of runs; each pair gives a ratio, and the
# median of those is printed with the lowest and highest beside it, since one
# pair on a shared machine can land anywhere. Then the time from the open
# command to the video's first picture on the screen against a bare playbin.
set -euo pipefail
runs=${RUNS:-5}
root=$(pwd)
work=$(mktemp -d /tmp/zelko-play-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The player keeps its playlist when it ends: each run would add its file to the home's.
export XDG_STATE_HOME=$work/state
bash scripts/make-media "$work/clip.mp3" 20 2>/dev/null
bash scripts/make-media "$work/clip.mp4" 20 2>/dev/null
tck=$(getconf CLK_TCK)

ours() {  # prints "<cpu s> <peak kB>"
  local log="$work/mci.log"; : >"$log"
  ZELKO_NO_SOUND=1 ZELKO_MCI_LOG="$log" "$root/build/bin/Zelvora" "$1" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 1 600); do
    grep -q '^close MCI	0' "$log" && break
    sleep 0.1
  done
  grep -q '^close MCI	0' "$log" || { echo "Zelvora did not reach the end of $1" >&2; kill "$pid"; exit 1; }
  local cpu peak
  cpu=$(awk -v t="$tck" '{printf "%.2f", ($14 + $15) / t}' "/proc/$pid/stat")
  peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$cpu $peak"
}

theirs() {
  /usr/bin/time -f '%U %S %M' -o "$work/time.txt" gst-play-1.0 --no-interactive -q "$1" >/dev/null 2>&1
  awk '{printf "%.2f %d\n", $1 + $2, $3}' "$work/time.txt"
}

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {printf "%s to %s", a[1], a[NR]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "inf"}'; }

for kind in mp3 mp4; do
  oc=(); om=(); tc=(); tm=(); cr=(); mr=()
  for _ in $(seq 1 "$runs"); do
    read -r c1 m1 < <(ours "$work/clip.$kind"); oc+=("$c1"); om+=("$m1")
    read -r c2 m2 < <(theirs "$work/clip.$kind"); tc+=("$c2"); tm+=("$m2")
    cr+=("$(ratio "$c1" "$c2")"); mr+=("$(ratio "$m1" "$m2")")
  done
  echo "$kind (medians of $runs alternating runs): CPU Zelvora $(median "${oc[@]}") s, gst-play-1.0 $(median "${tc[@]}") s," \
    "ratio $(median "${cr[@]}") ($(spread "${cr[@]}")); peak memory $(median "${om[@]}") kB vs $(median "${tm[@]}") kB," \
    "ratio $(median "${mr[@]}") ($(spread "${mr[@]}"))"
  [ "$kind" = mp3 ] && mp3_ratio=$(median "${cr[@]}")
done

# From the open command to the video's first picture on the screen: the
# player (its first open, which loads the engine) against a bare program
# playing the file with playbin into the same GL sink, in a window of the
# picture's size, from the start of GStreamer.
ff() { awk '/^first_frame_ms/ {print $2}'; }
ofs=(); pfs=(); frs=()
for _ in $(seq 1 "$runs"); do
  o=$(ZELKO_NO_SOUND=1 "$root/build/bench/bench_first_frame" "$work/clip.mp4" 2>/dev/null | ff)
  p=$("$root/build/bench/bench_first_frame_peer" "$work/clip.mp4" 640 360 2>/dev/null | ff)
  [ -n "$o" ] && [ -n "$p" ] || { echo "no first picture seen (Zelvora '$o', peer '$p')" >&2; exit 1; }
  ofs+=("$o"); pfs+=("$p"); frs+=("$(ratio "$o" "$p")")
done
echo "first frame on the screen (medians of $runs alternating runs): Zelvora $(median "${ofs[@]}") ms ($(spread "${ofs[@]}")), bare playbin $(median "${pfs[@]}") ms ($(spread "${pfs[@]}")), ratio $(median "${frs[@]}") ($(spread "${frs[@]}"))"
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
echo "ratio $mp3_ratio"
