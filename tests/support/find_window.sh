# Sourced by the tests that drive a program on the shared X server.
# find_window PID TITLE SECONDS: prints the id of PID's visible window whose
# title matches TITLE (a regular expression), polling until it shows. Other
# tests' windows come and go meanwhile, and xdotool gives up on a window that
# vanishes during its search, so each try stands alone.
find_window() {
  local pid=$1 title=$2 seconds=$3 win i
  for i in $(seq 1 $((seconds * 10))); do
    win=$(xdotool search --all --onlyvisible --pid "$pid" --name "$title" 2>/dev/null | head -1)
    [ -n "$win" ] && { echo "$win"; return 0; }
    sleep 0.1
  done
  return 1
}
