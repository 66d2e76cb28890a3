#!/usr/bin/env bash
# The browser engine's sandbox: on for an ordinary user, off only for root,
# whom the engine refuses otherwise. The bar runs once as each (the ordinary
# user from a copy it can reach) and must load its page both times; the
# renderers of the ordinary user's bar must not run unsandboxed.
# Exit 77 (skipped) without a display or when not started as root.
set -u
bar=$1
[ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 || exit 77
[ "$(id -u)" -eq 0 ] || exit 77
fail() { echo "FAIL: $*"; exit 1; }
dir=$(mktemp -d /tmp/zelko-sandbox.XXXXXX)
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$dir"' EXIT
pid=

# run [USER-PREFIX...]: starts the bar, waits for its page; prints how many of its
# engine processes run without the sandbox.
run() {
  local log="$dir/log.$RANDOM"
  "$@" env HOME="$dir" DISPLAY="$DISPLAY" ZELKO_NO_SOUND=1 ZELKO_TRACE_LOADED=1 "$dir/bin/Nimbrel" 2>"$log" &
  pid=$!
  for _ in $(seq 1 300); do grep -q '^zelko-loaded' "$log" && break; sleep 0.05; done
  grep -q '^zelko-loaded [0-9]* ok ' "$log" || fail "page not loaded by ${*:-root}: $(grep -v '^ *\*' "$log" | tail -5)"
  ps -o args= --ppid "$pid" | grep 'QtWebEngineProcess' | grep -c -- '--no-sandbox' || true
  kill "$pid"; wait "$pid" 2>/dev/null
}

cp -r "$(dirname "$bar")" "$dir/bin"
chmod -R a+rX "$dir"
root=$(run)
[ "$root" -gt 0 ] || fail "root's renderers run sandboxed; the engine would refuse them"
user=$(run setpriv --reuid=65534 --regid=65534 --clear-groups)
[ "$user" -eq 0 ] || fail "$user of an ordinary user's engine processes run without the sandbox"
echo "root: sandbox off ($root processes with --no-sandbox); ordinary user: sandbox on; page loaded both times"
