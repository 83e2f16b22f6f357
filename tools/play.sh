#!/usr/bin/env bash
# Plays the built game: in a window when there is a display, otherwise the scripted operator
# plays the map headless on a fresh data folder and the outcome is printed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="${CROSSWIRE_BIN:-$here/build/release/app/crosswire}"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi
echo "crosswire: no display here; the autopilot plays the map headless instead" >&2
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$game" --headless --autopilot --data-dir "$data" --pref-int tutorial=1 "$@"
