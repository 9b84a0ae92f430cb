#!/usr/bin/env bash
# Benchmarks: each prints its figures (ratios to budgets or medians).
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
run() { echo "== $*"; "$@" || status=1; }

run node bench/frontend_startup_size.mjs
run node bench/frontend_login_load.mjs
# Service: 10,000-task list, keep-alive request rate, start to first health answer.
run "${BUILD:-build}/bench/service_bench"
run "${BUILD:-build}/bench/exchange_bench"
# Scheduling engine: cascade over 10,000 tasks and over 100, beside a plain topological pass.
run "${BUILD:-build}/bench/schedule_bench"
# Service under hostile and heavy clients: memory after refused uploads, 50 paced clients,
# health beside 64 slow connections, parallel password guesses (about two minutes).
run "${BUILD:-build}/bench/load_bench"
run node bench/workspace_critical_path.mjs
# The plan's tree at 10,000 tasks three levels deep beside the same plan flat; fold and unfold all.
run node bench/workspace_tree.mjs
# Chart PNG export and the paged printout of 2,000 tasks in Chromium against the real
# service (private network namespace).
run scripts/e2e.sh --config ../bench/output_vitest.config.ts
run node bench/workspace_perf.mjs
# Gantt chart with 2,000 tasks and 3,000 links in Chromium: first bar, drag frame, wheel zoom,
# scrolling and heap, then the whole task page at 10,000 and 100,000 tasks.
# Beside a peer library (bench/reference), installed here for the benchmark only.
run npm ci --prefix bench/reference --prefer-offline --no-audit --no-fund
run node bench/chart_perf.mjs
for n in 10000 100000; do CHART_PAGE=tasks run node bench/chart_perf.mjs $n $((n * 3 / 2)); done

if [ -x "${BUILD:-build}/shell/lumora-gantt" ]; then run bench/shell_startup.sh; fi
# Installed desktop app under Xvfb: cold start to login painted, start to ready, PSS idle and with 2,000 tasks.
run bench/desktop_startup.sh
# The desktop app's multi-page PDF of 2,000 tasks (A3 landscape, 4 pages wide) beside the
# build before the shell painted it (built once into build-pdf-reference/).
run bench/desktop_pdf_export.sh

exit $status
