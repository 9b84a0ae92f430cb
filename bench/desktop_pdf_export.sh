#!/usr/bin/env bash
# The desktop app's multi-page PDF of 2,000 tasks beside a reference build (see
# desktop_pdf_export.mjs). LUMORA_APP is the program measured (dist/lumora-gantt by
# default); LUMORA_REFERENCE_APP the reference. Without one, the reference is built
# once from PDF_BENCH_REFERENCE (a commit; by default the one before the shell began
# painting the PDF itself, when WebKit's printing wrote it) into build-pdf-reference/.
# Both use dist/sidecar/. Runs in a private network namespace under its own X server.
set -euo pipefail
cd "$(dirname "$0")/.."
export LUMORA_APP="${LUMORA_APP:-$PWD/dist/lumora-gantt}"
sidecar="$(dirname "$LUMORA_APP")/sidecar"
[ -x "$LUMORA_APP" ] && [ -x "$sidecar/gantt-sidecar" ] || { echo "pdf bench: run make build first" >&2; exit 1; }

if [ -z "${LUMORA_REFERENCE_APP:-}" ]; then
  painted=$(git log -1 --format=%H --diff-filter=A -- shell/src/platform/linux/svg_page_painter.cpp)
  commit=$(git rev-parse "${PDF_BENCH_REFERENCE:-$painted^}")
  ref=build-pdf-reference/$commit
  if [ ! -x "$ref/app/lumora-gantt" ]; then
    echo "pdf bench: building the reference app of $commit (once)"
    rm -rf "$ref" && mkdir -p "$ref/src" "$ref/app"
    git archive "$commit" | tar -x -C "$ref/src"
    ln -s "$PWD/frontend/node_modules" "$ref/src/frontend/node_modules"
    (cd "$ref/src/frontend" && npx vite build --logLevel error)
    cmake -S "$ref/src" -B "$ref/obj" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_BUILD_SHELL=ON \
      -DLUMORA_BUILD_BENCH=OFF >/dev/null
    nice -n 10 cmake --build "$ref/obj" -j "${JOBS:-2}" --target lumora-gantt >/dev/null
    cp "$ref/obj/shell/lumora-gantt" "$ref/app/lumora-gantt"
  fi
  export LUMORA_REFERENCE_APP="$PWD/$ref/app/lumora-gantt"
  export LUMORA_REFERENCE_NAME="${LUMORA_REFERENCE_NAME:-build of ${commit:0:10}}"
fi
ref_sidecar="$(dirname "$LUMORA_REFERENCE_APP")/sidecar"
[ -e "$ref_sidecar" ] || ln -s "$(realpath "$sidecar")" "$ref_sidecar"

if [ "$(id -u)" = 0 ]; then unshare_cmd=(unshare -n); else unshare_cmd=(unshare -r -n); fi
exec "${unshare_cmd[@]}" sh -c '
  ip link set lo up
  exec xvfb-run -a -s "-screen 0 1920x1080x24" node bench/desktop_pdf_export.mjs
'
