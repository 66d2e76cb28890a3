#!/usr/bin/env bash
# The menu entries and the player's software-centre description pass the
# freedesktop validators. Hints (advice, such as two main categories by
# design) are shown but do not fail; errors and warnings do.
set -u
dir=$1
status=0
for entry in "$dir"/*.desktop; do
  out=$(desktop-file-validate "$entry" 2>&1) || status=1
  [ -z "$out" ] || echo "$out"
  grep -v ': hint: ' <<<"$out" | grep -q . && status=1
done
appstreamcli validate --no-net "$dir"/*.metainfo.xml || status=1
exit $status
