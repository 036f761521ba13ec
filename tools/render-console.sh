#!/usr/bin/env bash
# Draws the Pendra console to PNG files without a display: the main dialog after a
# scripted session on the default simulated network (tick the first row, connect,
# select Control X, Enable, Home, Move), and the about box. --failed-home leaves
# out Enable, so the homing wait times out and the log shows the failure line.
# Usage: tools/render-console.sh [--failed-home] [DIALOG.png [ABOUT.png]]     PRESET=debug|release|asan
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${PRESET:-debug}
build=build/$preset
session=()
if [ "${1:-}" = --failed-home ]; then
  session=(--failed-home)
  shift
fi
dialog=${1:-$build/console.png}
about=${2:-$build/console-about.png}

tools/install-deps.sh linux console
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target pendra_render >/dev/null

# The default network (no VELA_ROOT), on virtual time so the connect and the waits take no time.
env -u VELA_ROOT QT_QPA_PLATFORM=offscreen VELA_VIRTUAL_CLOCK=1 \
  "$build/bin/pendra_render" "${session[@]}" "$dialog" "$about" 2> >(grep -v '^QStandardPaths:' >&2)
echo "Wrote $dialog and $about"
