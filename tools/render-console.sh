#!/usr/bin/env bash
# Draws the Pendra console to PNG files without a display: the main dialog after a
# scripted session on the default simulated network (tick the first row, connect,
# select Control X, Enable, Home, Move), and the about box. --failed-home leaves
# out Enable, so the homing wait times out and the log shows the failure line.
# Usage: tools/render-console.sh [--failed-home] [DIALOG.png [ABOUT.png]]     PRESET=debug|release|asan
#
# With --scenario NAME it plays the console session of a ready-made scenario
# (sim/root/scenarios/NAME.session) on that scenario's root and writes one PNG per
# shot of the session: build/<preset>/scenario-NAME-<shot>.png.
# Usage: tools/render-console.sh --scenario NAME
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${PRESET:-debug}
build=build/$preset

tools/install-deps.sh linux console
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target pendra_render >/dev/null

if [ "${1:-}" = "--scenario" ]; then
  scenario=${2:?"usage: tools/render-console.sh --scenario NAME"}
  session=sim/root/scenarios/$scenario.session
  root=$build/share/vela/scenarios/$scenario
  if [ ! -f "$session" ] || [ ! -d "$root" ]; then
    echo "render-console.sh: no scenario \"$scenario\" (there are: $(cd sim/root/scenarios && ls *.session | sed 's/\.session$//' | tr '\n' ' '))" >&2
    exit 2
  fi
  # The scenario's own root, on virtual time: its events come at their time after the open.
  env VELA_ROOT="$root" QT_QPA_PLATFORM=offscreen VELA_VIRTUAL_CLOCK=1 \
    "$build/bin/pendra_render" --play "$session" "$build/scenario-$scenario" 2> >(grep -v '^QStandardPaths:' >&2)
  echo "Wrote $(ls "$build"/scenario-"$scenario"-*.png | tr '\n' ' ')"
  exit 0
fi

session=()
if [ "${1:-}" = --failed-home ]; then
  session=(--failed-home)
  shift
fi
dialog=${1:-$build/console.png}
about=${2:-$build/console-about.png}

# The default network (no VELA_ROOT), on virtual time so the connect and the waits take no time.
env -u VELA_ROOT QT_QPA_PLATFORM=offscreen VELA_VIRTUAL_CLOCK=1 \
  "$build/bin/pendra_render" "${session[@]}" "$dialog" "$about" 2> >(grep -v '^QStandardPaths:' >&2)
echo "Wrote $dialog and $about"
