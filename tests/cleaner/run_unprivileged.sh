#!/usr/bin/env bash
# Runs a test binary as an unprivileged user when started as root, so that
# permission bits stop it as they stop a user. The binary is copied to a place
# that user can reach.
set -euo pipefail
binary=$1; shift
if [ "$(id -u)" -ne 0 ]; then exec "$binary" "$@"; fi
dir=$(mktemp -d /tmp/zelko-unpriv.XXXXXX)
trap 'rm -rf "$dir"' EXIT
cp "$binary" "$dir/"
chmod 755 "$dir" "$dir/$(basename "$binary")"
cd "$dir"
setpriv --reuid=65534 --regid=65534 --clear-groups \
  env -i PATH=/usr/bin:/bin HOME="$dir" TMPDIR=/tmp QT_QPA_PLATFORM=offscreen ZELKO_NO_SOUND=1 \
  ZELKO_ASSETS="${ZELKO_ASSETS:-}" "$dir/$(basename "$binary")" "$@"
