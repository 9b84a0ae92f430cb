#!/usr/bin/env bash
# Desktop end-to-end tests: the real app (dist/lumora-gantt with dist/sidecar/) driven
# through WebKitWebDriver, and the Debian package (newest dist/lumora-gantt_*.deb)
# unpacked and started. Everything runs under a private X server, in a private network
# namespace (the service's port is fixed), with throwaway HOME and XDG folders.
# LUMORA_APP and LUMORA_DEB override the program and the package; extra arguments go
# to node's test runner (e.g. --test-name-pattern=journey).
set -euo pipefail
cd "$(dirname "$0")/../.."

export LUMORA_APP="${LUMORA_APP:-$PWD/dist/lumora-gantt}"
if [ ! -x "$LUMORA_APP" ] || [ ! -x "$(dirname "$LUMORA_APP")/sidecar/gantt-sidecar" ]; then
  echo "desktop e2e: $LUMORA_APP or its sidecar/gantt-sidecar is missing (run make build)" >&2
  exit 1
fi
export LUMORA_DEB="${LUMORA_DEB:-$(ls -t "$PWD"/dist/lumora-gantt_*.deb 2>/dev/null | head -n1 || true)}"
if [ -z "$LUMORA_DEB" ]; then
  echo "desktop e2e: no package in dist/ (run make package)" >&2
  exit 1
fi
for tool in node WebKitWebDriver xvfb-run Xvfb xwininfo dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "desktop e2e: $tool not found (run make deps)" >&2; exit 1; }
done
mkdir -p e2e/artifacts

if [ "$(id -u)" = 0 ]; then unshare_cmd=(unshare -n); else unshare_cmd=(unshare -r -n); fi
exec "${unshare_cmd[@]}" sh -c '
  ip link set lo up
  exec xvfb-run -a -s "-screen 0 1920x1080x24" \
    node --test --test-concurrency=1 --test-reporter=spec "$@" \
      e2e/desktop/journey.test.mjs e2e/desktop/pdf_export.test.mjs e2e/desktop/installed.test.mjs
' sh "$@"
