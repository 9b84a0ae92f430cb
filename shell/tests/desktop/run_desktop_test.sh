#!/bin/sh
# Runs desktop tests whose names match $1 in a private network namespace (the service
# listens on a fixed port) under a private X server.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pattern=$1
exec unshare -n sh -c '
  ip link set lo up
  exec xvfb-run -a -s "-screen 0 1920x1080x24" \
    node --test --test-reporter=spec --test-name-pattern="$1" "$2/desktop.test.mjs"
' sh "$pattern" "$here"
