#!/usr/bin/env bash
# Only the net bar carries the browser engine: it needs Qt WebEngine, and the
# player and the cleaner need nothing of it.
#   engine_only_in_bar.sh NIMBREL ZELVORA BRENVIK
set -u
engine() { readelf -d "$1" | grep -c 'NEEDED.*libQt6WebEngine' || true; }
[ "$(engine "$1")" -gt 0 ] || { echo "FAIL: $1 does not link the browser engine"; exit 1; }
for program in "$2" "$3"; do
  [ "$(engine "$program")" -eq 0 ] || { echo "FAIL: $program links the browser engine"; exit 1; }
done
echo "the engine is linked by $(basename "$1") only"
