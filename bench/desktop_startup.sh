#!/usr/bin/env bash
# The installed desktop app's start-up and memory figures (see desktop_startup.mjs).
# Installs the newest dist/lumora-gantt_*.deb (or, without one, `cmake --install` of
# $BUILD) into a scratch root and measures the program there, in a private network
# namespace (the service's port is fixed) with its own X server.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(mktemp -d /tmp/lumora-bench-XXXXXX)
trap 'rm -rf "$root"' EXIT
deb=${LUMORA_DEB:-$(ls -t "$PWD"/dist/lumora-gantt_*.deb 2>/dev/null | head -n1 || true)}
if [ -n "$deb" ]; then
  dpkg -x "$deb" "$root"
else
  cmake --install "${BUILD:-build}" --prefix "$root/usr" >/dev/null
fi
export LUMORA_INSTALLED="$root/usr/bin/lumora-gantt"
echo "installed app: ${deb:-cmake --install ${BUILD:-build}}"
if [ "$(id -u)" = 0 ]; then unshare_cmd=(unshare -n); else unshare_cmd=(unshare -r -n); fi
"${unshare_cmd[@]}" sh -c 'ip link set lo up && exec node bench/desktop_startup.mjs'
