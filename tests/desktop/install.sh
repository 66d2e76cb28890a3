#!/usr/bin/env bash
# `cmake --install` into a temporary DESTDIR lays out every expected file;
# moved elsewhere, the installed player finds its skin beside itself (a
# recoloured skin shows on screen) and plays a generated file (its stream
# reaches the sound server). The on-screen part needs a display (exit 77
# without one); the stream check needs a sound server.
source "$(dirname "$0")/../support/find_window.sh"
set -u
build=$1
root=$(mktemp -d /tmp/zelko-install-XXXXXX)
pid=
companions=()
cleanup() {
  for p in $pid "${companions[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "$pid" ] && wait "$pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR=$root/stage cmake --install "$build" --prefix /usr/local >/dev/null || fail "cmake --install failed"
prefix=$root/stage/usr/local
expected=(
  bin/Zelvora bin/Brenvik bin/Nimbrel bin/NimbrelXP版 lib/zelko/libzelko_media_engine.so
  share/zelko/assets/zelvora/main_skin.png share/zelko/assets/zelvora/icon.png
  share/zelko/assets/brenvik/main_skin.png share/zelko/assets/brenvik/startup.wav
  share/zelko/assets/nimbrel/page/play.htm share/zelko/assets/nimbrel/page/play.js
  share/applications/org.zelko.Zelvora.desktop share/applications/org.zelko.Brenvik.desktop
  share/applications/org.zelko.Nimbrel.desktop share/metainfo/org.zelko.Zelvora.metainfo.xml
)
for size in 16 22 24 32 48 64 128 256; do
  for app in Zelvora Brenvik Nimbrel; do expected+=("share/icons/hicolor/${size}x${size}/apps/org.zelko.$app.png"); done
done
for f in "${expected[@]}"; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
for p in Zelvora Brenvik Nimbrel NimbrelXP版; do [ -x "$prefix/bin/$p" ] || fail "$p is not executable"; done
[ "$(readlink "$prefix/bin/NimbrelXP版")" = Nimbrel ] || fail "NimbrelXP版 is not a link to Nimbrel"
[ -e "$prefix/share/zelko/assets/.stamp" ] && fail "the build stamp was installed"
for size in 16 22 24 32 48 64 128 256; do
  got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/org.zelko.Zelvora.png")
  [ "$got" = "${size}x${size}" ] || fail "the ${size}px icon is $got"
done
echo "installed ${#expected[@]} expected files"

[ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 || exit 77
# Moved away from the prefix it was installed for, with a skin of one colour
# that nothing in the build tree has.
moved=$root/elsewhere
mv "$prefix" "$moved"
skin=$moved/share/zelko/assets/zelvora/main_skin.png
convert -size "$(identify -format '%wx%h' "$skin")" 'xc:#ff00ff' "$skin"
clip=$root/clip.wav
gst-launch-1.0 -q audiotestsrc num-buffers=50 samplesperbuffer=4410 ! wavenc ! filesink location="$clip" >/dev/null 2>&1 \
  || fail "cannot make the clip"
ZELKO_NO_SOUND=1 "$moved/bin/Zelvora" "$clip" >/dev/null 2>&1 &
pid=$!

win=$(find_window "$pid" '^ZelvoraXP版$' 15)
[ -n "$win" ] || fail "the installed player's window never showed"
colour=
for _ in $(seq 1 50); do
  colour=$(import -window "$win" png:- 2>/dev/null | convert png:- -format '%[hex:p{20,100}]' info:- 2>/dev/null)
  [ "${colour:0:6}" = FF00FF ] && break
  sleep 0.1
done
[ "${colour:0:6}" = FF00FF ] || fail "the skin was not taken from the installed assets (pixel $colour)"
echo "the moved install shows its own skin"

if pactl info >/dev/null 2>&1; then
  playing=
  for _ in $(seq 1 100); do
    pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$pid\"" && { playing=1; break; }
    sleep 0.1
  done
  [ -n "$playing" ] || fail "the installed player sent no sound to the server"
  echo "the moved install plays the clip"
fi

# The skin's cleaner strip starts the companion from the player's own folder.
xdotool mousemove --window "$win" 8 60 click 1
started=
for _ in $(seq 1 100); do
  for p in $(pgrep -x Brenvik); do
    [ "$(readlink "/proc/$p/exe")" = "$moved/bin/Brenvik" ] && { started=1; companions+=("$p"); }
  done
  [ -n "$started" ] && break
  sleep 0.1
done
[ -n "$started" ] || fail "the cleaner strip did not start the installed Brenvik"
echo "the moved player starts its installed companion"
kill -0 "$pid" 2>/dev/null || fail "the installed player died"
