# Sourced by the run, test and screenshot scripts: starts the services the
# programs and tests need, each stopped by its PID on exit.
# Sets DISPLAY, XDG_RUNTIME_DIR and PULSE_SERVER for everything started after.

ZELKO_PIDS=()

zelko_stop_services() {
  local pid
  for pid in "${ZELKO_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${ZELKO_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  ZELKO_PIDS=()
  [ -n "${ZELKO_RUNTIME_DIR:-}" ] && rm -rf "$ZELKO_RUNTIME_DIR"
}

# A virtual display on a free number.
zelko_start_xvfb() {
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    ZELKO_PIDS+=($!)
    local i
    for i in $(seq 1 100); do
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then export DISPLAY=":$n"; return 0; fi
      sleep 0.05
    done
  done
  echo "could not start Xvfb" >&2
  return 1
}

# A private sound server with a null sink, so the mixer and playback are real.
zelko_start_pulse() {
  ZELKO_RUNTIME_DIR=$(mktemp -d /tmp/zelko-runtime.XXXXXX)
  chmod 700 "$ZELKO_RUNTIME_DIR"
  export XDG_RUNTIME_DIR="$ZELKO_RUNTIME_DIR"
  unset PULSE_SERVER
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    -L "module-native-protocol-unix auth-anonymous=1" \
    -L "module-null-sink sink_name=nullsink norewinds=1" \
    -L "module-always-sink" >"$ZELKO_RUNTIME_DIR/pulse.log" 2>&1 &
  ZELKO_PIDS+=($!)
  local i
  for i in $(seq 1 100); do
    if pactl info >/dev/null 2>&1; then
      pactl set-default-sink nullsink >/dev/null 2>&1 || true
      return 0
    fi
    sleep 0.05
  done
  echo "could not start the sound server" >&2
  cat "$ZELKO_RUNTIME_DIR/pulse.log" >&2
  return 1
}

# A notification area on the virtual display.
zelko_start_tray() {
  trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 28 \
    --transparent false --tint 0x203040 >/dev/null 2>&1 &
  ZELKO_PIDS+=($!)
}

# A window manager on the virtual display, so that frames, maximising,
# minimising and stacking behave as on a desktop.
zelko_start_wm() {
  openbox --sm-disable >/dev/null 2>&1 &
  ZELKO_PIDS+=($!)
  local i
  for i in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "could not start the window manager" >&2
  return 1
}
