#!/usr/bin/env bash
# End-to-end tests: the built interface (frontend/dist) and the real service
# (dist/sidecar/gantt-sidecar, or $GANTT_SIDECAR; the interface from
# $GANTT_WEB_ROOT) driven by Chromium, all in a
# private network namespace so the fixed ports clash with nothing.
# Extra arguments go to vitest (e.g. a test file name).
set -euo pipefail
cd "$(dirname "$0")/.."

export GANTT_SIDECAR="${GANTT_SIDECAR:-$PWD/dist/sidecar/gantt-sidecar}"
if [ ! -x "$GANTT_SIDECAR" ]; then
  echo "e2e: service binary missing: $GANTT_SIDECAR (run make build)" >&2
  exit 1
fi
export GANTT_WEB_ROOT="${GANTT_WEB_ROOT:-$PWD/frontend/dist}"
if [ ! -f "$GANTT_WEB_ROOT/index.html" ]; then
  echo "e2e: the interface is not built in $GANTT_WEB_ROOT (run make build)" >&2
  exit 1
fi
if [ ! -d e2e/node_modules ]; then (cd e2e && npm ci --no-audit --no-fund); fi

if [ "$(id -u)" = 0 ]; then unshare_cmd=(unshare -n); else unshare_cmd=(unshare -r -n); fi
exec "${unshare_cmd[@]}" sh -c 'ip link set lo up && cd e2e && exec npx vitest run "$@"' e2e "$@"
