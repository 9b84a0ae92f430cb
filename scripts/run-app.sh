#!/usr/bin/env bash
# Starts the desktop app from dist/. It needs a graphical display; without one it says
# how to get a virtual one and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-app: no display (DISPLAY and WAYLAND_DISPLAY are empty); run it under Xvfb instead: xvfb-run -a make run" >&2
  exit 1
fi
if [ ! -x dist/lumora-gantt ]; then
  echo "run-app: dist/lumora-gantt is missing; build it with: make dist" >&2
  exit 1
fi
exec dist/lumora-gantt
