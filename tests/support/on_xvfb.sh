#!/usr/bin/env bash
# Runs a command on an X display of its own: a virtual X server (Xvfb) on
# the first free display number, with Qt's X11 platform. The server has
# its default resolution, 100 dots per inch, and ends with the command.
# usage: tests/support/on_xvfb.sh COMMAND [ARGUMENTS...]
set -uo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "on_xvfb.sh: Xvfb is not installed (tools/install-deps.sh installs it)" >&2
  exit 1
fi
dir=$(mktemp -d)
pid=
finish() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap finish EXIT
mkfifo "$dir/display"
# The server writes the display number it took to the pipe once it
# accepts connections; one that fails closes the pipe with nothing.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$dir/display" 2>"$dir/log" &
pid=$!
read -r number <"$dir/display"
if [ -z "${number:-}" ]; then
  echo "on_xvfb.sh: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$@"
