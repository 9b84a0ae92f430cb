#!/bin/sh
# Runs shell_startup.mjs in a private network namespace under a private X server.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-build}
case $build in /*) ;; *) build=$here/../$build ;; esac
: "${LUMORA_SHELL:=$build/shell/lumora-gantt}"
: "${LUMORA_SIDECAR:=$build/service/gantt-sidecar}"
export LUMORA_SHELL LUMORA_SIDECAR
exec unshare -n sh -c '
  ip link set lo up
  exec xvfb-run -a -s "-screen 0 1920x1080x24" node "$1/shell_startup.mjs"
' sh "$here"
