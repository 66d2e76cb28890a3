#!/usr/bin/env bash
# The suite on GNOME's compositor, run headless as an ordinary user would run
# it: the installed programs under `mutter --headless --wayland`, through its
# Xwayland and natively on Wayland (tests/desktop/gnome_session.sh says what
# is checked). Started as root (as CI runs), the session runs as the
# unprivileged user nobody. Exit 77 (skipped) without mutter or Xwayland.
#   on_gnome.sh BUILD_DIR [SCREENSHOT_DIR]
set -u
build=$(cd "$1" && pwd)
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
for tool in mutter Xwayland dbus-run-session pulseaudio xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done

root=$(mktemp -d /tmp/zelko-gnome-XXXXXX)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Installed, so that the user reaches every file wherever the build lives.
cmake --install "$build" --prefix "$root/prefix" >/dev/null || fail "cmake --install failed"
cp "$build/bin/test_player_display" "$root/prefix/bin/" || fail "no test_player_display in $build/bin"
cp "$here/gnome_session.sh" "$here/../support/find_window.sh" "$root/"
bash "$here/../../scripts/make-media" "$root/clip.mp4" 8 2>/dev/null || fail "could not make the clip"
gst-launch-1.0 -q videotestsrc num-buffers=100 pattern=smpte ! video/x-raw,format=I420,width=1920,height=1080 \
  ! openh264enc ! h264parse ! mp4mux ! filesink location="$root/wide.mp4" 2>/dev/null || fail "could not make the wide clip"
mkdir -p "$root/home/runtime" "$root/out"
[ -n "$shots" ] && mkdir -p "$shots"
chmod -R a+rX "$root"
chmod 700 "$root/home/runtime"

run=(env -i PATH=/usr/bin:/bin HOME="$root/home" XDG_RUNTIME_DIR="$root/home/runtime" LANG=C.UTF-8
     ZELKO_NO_SOUND=1 QTWEBENGINE_DISABLE_SANDBOX=1 SHOTS="${shots:+$root/out}"
     dbus-run-session -- bash "$root/gnome_session.sh" "$root")
if [ "$(id -u)" -eq 0 ]; then
  # Xwayland puts its socket in the shared X folder, which must be root's.
  mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
  chown -R nobody:nogroup "$root/home" "$root/out"
  setpriv --reuid=nobody --regid=nogroup --clear-groups "${run[@]}"
else
  "${run[@]}"
fi
status=$?
[ -n "$shots" ] && cp "$root"/out/*.png "$shots"/ 2>/dev/null
exit $status
