#!/usr/bin/env bash
# The suite's .deb, packed from the build: its dependencies are those of the
# linked libraries plus what is loaded at run time, each one a package this
# machine has; it holds the programs, their assets, menu entries and icons
# under /usr and nothing of the tests; its programs find every library.
set -u
build=$1
out=$(mktemp -d /tmp/zelko-deb-XXXXXX)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack -G DEB failed"; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
dpkg-deb --info "$deb"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = zelko ] || fail "package name is $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture is $(field Architecture)"
depends=$(field Depends)
# From the linked libraries (shlibdeps), and from what only run time loads.
for want in libc6 libqt6widgets6 libqt6dbus6 libgstreamer1.0-0 libpulse0 libasound2 libqt6webenginewidgets6 \
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav gstreamer1.0-gl \
  fonts-wqy-microhei fonts-wqy-zenhei qt6-translations-l10n; do
  grep -qE "(^|, )$want( |,|$)" <<<"$depends" || fail "Depends lacks $want: $depends"
done
# Every dependency names a real package: one of each group is installed here.
IFS=',' read -ra groups <<<"$depends"
for group in "${groups[@]}"; do
  met=
  IFS='|' read -ra choices <<<"$group"
  for choice in "${choices[@]}"; do
    name=$(awk '{print $1}' <<<"$choice")
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' && met=1
  done
  [ -n "$met" ] || fail "no package of '$group' is installed here"
done

contents=$(dpkg-deb --contents "$deb" | awk '{ $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }')
expected=(
  ./usr/bin/Zelvora ./usr/bin/Brenvik ./usr/bin/Nimbrel "./usr/bin/NimbrelXP版 -> Nimbrel"
  ./usr/lib/zelko/libzelko_media_engine.so
  ./usr/share/applications/org.zelko.Zelvora.desktop ./usr/share/applications/org.zelko.Brenvik.desktop
  ./usr/share/applications/org.zelko.Nimbrel.desktop ./usr/share/metainfo/org.zelko.Zelvora.metainfo.xml
  ./usr/share/zelko/assets/zelvora/main_skin.png ./usr/share/zelko/assets/brenvik/startup.wav
  ./usr/share/zelko/assets/nimbrel/page/play.htm
)
for size in 16 22 24 32 48 64 128 256; do
  for app in Zelvora Brenvik Nimbrel; do expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/org.zelko.$app.png"); done
done
for f in "${expected[@]}"; do
  grep -qxF "$f" <<<"$contents" || fail "not in the package: $f"
done
stray=$(grep -vE '^\./usr/(|bin/.*|share/.*|lib/|lib/zelko/.*)$' <<<"$contents")
[ -z "$stray" ] || fail "outside /usr/bin, /usr/share and the media engine's /usr/lib/zelko: $stray"
grep -qE 'test_|/bench|\.stamp' <<<"$contents" && fail "test or build files packed: $(grep -E 'test_|/bench|\.stamp' <<<"$contents")"

# Unpacked, the programs carry no path into the build tree and find every library.
dpkg-deb -x "$deb" "$out/root"
for bin in "$out"/root/usr/bin/{Zelvora,Brenvik,Nimbrel} "$out"/root/usr/lib/zelko/libzelko_media_engine.so; do
  p=$(basename "$bin")
  readelf -d "$bin" | grep -qE 'RPATH|RUNPATH' && fail "$p keeps a run path: $(readelf -d "$bin" | grep -E 'RPATH|RUNPATH')"
  missing=$(ldd "$bin" | grep 'not found')
  [ -z "$missing" ] || fail "$p misses libraries: $missing"
done
echo "the package holds ${#expected[@]} expected files; ${#groups[@]} dependencies, every one present here"
