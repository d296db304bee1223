#!/usr/bin/env bash
# Runs a command on the X11 platform, on a virtual display of its own: Xvfb
# picks a free display number and tells it once it accepts connections, so
# that tests run at the same time never share or wait for a display.
# usage: x_display.sh command [arguments...]
set -euo pipefail
dir=$(mktemp -d)
server=
finish() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap finish EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$dir/display" 2>"$dir/server.log" &
server=$!
# The read ends with the number, or empty when the server ended first.
read -r display <"$dir/display" || true
if [ -z "${display:-}" ]; then
  echo "x_display.sh: Xvfb did not start" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
