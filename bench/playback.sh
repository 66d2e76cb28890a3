#!/usr/bin/env bash
# CPU seconds and peak resident memory to play the same 20 s MP3 and 20 s
# video (H.264 640x360 with AAC) to their end: Zelvora (started on the file,
# as "Open with" does) against gst-play-1.0, in the same session. The player
# is ended once it has closed the device at the end of the media.
set -euo pipefail
runs=${RUNS:-1}
root=$(pwd)
work=$(mktemp -d /tmp/zelko-play-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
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

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for kind in mp3 mp4; do
  oc=(); om=(); tc=(); tm=()
  for _ in $(seq 1 "$runs"); do
    read -r c m < <(ours "$work/clip.$kind"); oc+=("$c"); om+=("$m")
    read -r c m < <(theirs "$work/clip.$kind"); tc+=("$c"); tm+=("$m")
  done
  c1=$(median "${oc[@]}"); m1=$(median "${om[@]}"); c2=$(median "${tc[@]}"); m2=$(median "${tm[@]}")
  cpu_ratio=$(awk -v a="$c1" -v b="$c2" 'BEGIN {printf "%.2f", a / b}')
  mem_ratio=$(awk -v a="$m1" -v b="$m2" 'BEGIN {printf "%.2f", a / b}')
  echo "$kind: CPU Zelvora ${c1} s, gst-play-1.0 ${c2} s (ratio $cpu_ratio); peak memory ${m1} kB vs ${m2} kB (ratio $mem_ratio)"
  [ "$kind" = mp3 ] && mp3_ratio=$cpu_ratio
done
echo "ratio $mp3_ratio"
