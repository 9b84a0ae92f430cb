#!/usr/bin/env node
// The plan's tree over 10,000 tasks, on the module as the interface builds
// it: tree order, levels and WBS codes (tree_rows) and the shown rows
// (visible_rows) of a plan three levels deep, against the same plan flat in
// the same run; then folding and unfolding every summary. Prints medians and
// the ratio. Then the whole Tasks page in Chromium (1400 × 900, the timing
// page of workspace/bench): opening the plan flat and three levels deep,
// each until its frame is drawn, in turns; and "全部折叠" / "全部展开" of the
// deep plan until the next painted frame. Exits 1 when opening the deep page
// takes more than 1.1 times the flat one (no slower, give or take the noise
// of a shared machine: the two alternate, and each figure is a median of 25),
// when the tree module alone takes more than 1.5 times (a plan with parents
// needs a parent index and dotted codes that a flat one does not), or when
// the median fold takes more than 100 ms.
//
// Usage: node bench/workspace_tree.mjs [tasks] [runs]
import { createRequire } from "node:module";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const frontend = path.resolve(here, "../frontend");
const TASKS = Number(process.argv[2] ?? 10_000);
const RUNS = Number(process.argv[3] ?? 51);
const MAX_RATIO = 1.5;
const OPEN_MAX_RATIO = 1.1;
const OPENS = 25;
const FOLD_BUDGET_MS = 100;

const from_frontend = createRequire(path.join(frontend, "package.json"));
const vite = await import(pathToFileURL(from_frontend.resolve("vite")).href);
const from_e2e = createRequire(path.resolve(here, "../e2e/package.json"));
const playwright = await import(
  pathToFileURL(from_e2e.resolve("playwright-core")).href
);
const chromium = playwright.chromium ?? playwright.default.chromium;

const out = mkdtempSync(path.join(tmpdir(), "ws-tree-bench-"));
try {
  await vite.build({
    root: frontend,
    configFile: false,
    logLevel: "warn",
    resolve: {
      alias: {
        "@tasks": path.join(frontend, "tasks"),
        "@calendar": path.join(frontend, "calendar"),
      },
    },
    build: {
      outDir: out,
      emptyOutDir: true,
      minify: true,
      lib: {
        entry: path.join(frontend, "workspace/tree.ts"),
        formats: ["es"],
        fileName: () => "tree.js",
      },
    },
  });
  const { tree_rows, visible_rows } = await import(
    pathToFileURL(path.join(out, "tree.js")).href
  );

  const task = (id, parent_id, position) => ({
    id,
    name: `任务 ${id}`,
    parent_id,
    position,
    start_date: "2024-01-01",
    end_date: "2024-01-05",
  });
  const flat = Array.from({ length: TASKS }, (_, i) => task(i + 1, null, i));
  // Ten phases of ten groups of leaves, in creation order as a planner adds them.
  const deep = [];
  const places = new Map();
  const add = (parent) => {
    const position = places.get(parent) ?? 0;
    places.set(parent, position + 1);
    deep.push(task(deep.length + 1, parent, position));
    return deep.length;
  };
  const per_group = Math.max(1, Math.floor(TASKS / 100) - 2);
  while (deep.length < TASKS) {
    const phase = add(null);
    for (let g = 0; g < 10 && deep.length < TASKS; g++) {
      const group = add(phase);
      for (let k = 0; k < per_group && deep.length < TASKS; k++) add(group);
    }
  }

  const none = new Set();
  const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
  const time = (f) => {
    for (let i = 0; i < 10; i++) f(); // warm-up
    const wall = [];
    for (let i = 0; i < RUNS; i++) {
      const t0 = performance.now();
      f();
      wall.push(performance.now() - t0);
    }
    return median(wall);
  };
  // Interleaved, so that a busy moment of the machine hits both.
  const m_flat = time(() => visible_rows(tree_rows(flat), none));
  const m_deep = time(() => visible_rows(tree_rows(deep), none));
  const rows = tree_rows(deep);
  const summaries = new Set(
    rows.filter((r) => r.is_summary).map((r) => r.task.id),
  );
  const m_fold = time(() => visible_rows(rows, summaries));
  const m_unfold = time(() => visible_rows(rows, none));
  const ratio = m_deep / m_flat;
  console.log(
    `tree of ${TASKS} tasks, ${RUNS} runs, medians: flat ${m_flat.toFixed(2)} ms, ` +
      `three levels ${m_deep.toFixed(2)} ms (ratio ${ratio.toFixed(2)}, at most ${MAX_RATIO}); ` +
      `fold all ${m_fold.toFixed(2)} ms, unfold all ${m_unfold.toFixed(2)} ms`,
  );
  const page_figures = await in_chromium();
  process.exitCode =
    ratio <= MAX_RATIO &&
    page_figures.ratio <= OPEN_MAX_RATIO &&
    page_figures.slowest_fold <= FOLD_BUDGET_MS
      ? 0
      : 1;
} finally {
  rmSync(out, { recursive: true, force: true });
}

/** The whole page in Chromium: opening flat against deep, and folding all. */
async function in_chromium() {
  const dir = mkdtempSync(path.join(tmpdir(), "ws-tree-page-"));
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: ["--disable-gpu-vsync", "--disable-frame-rate-limit", "--no-sandbox"],
  });
  try {
    await vite.build({
      root: frontend,
      configFile: path.join(frontend, "vite.config.ts"),
      base: "/",
      logLevel: "warn",
      build: {
        outDir: dir,
        emptyOutDir: true,
        rollupOptions: {
          input: path.join(frontend, "workspace/bench/harness.html"),
        },
      },
    });
    const page = await browser.newPage({
      viewport: { width: 1400, height: 900 },
    });
    const types = {
      ".html": "text/html",
      ".js": "text/javascript",
      ".css": "text/css",
    };
    await page.route("http://bench.local/**", (route) => {
      const file = path.join(dir, new URL(route.request().url()).pathname);
      route.fulfill({
        body: readFileSync(file),
        contentType: types[path.extname(file)] ?? "application/octet-stream",
      });
    });
    page.on("pageerror", (e) => console.error("page error:", e.message));
    await page.goto("http://bench.local/workspace/bench/harness.html");
    await page.waitForFunction(() => window.workspace_bench !== undefined);

    // The page's main thread's own CPU time, which a busy machine inflates
    // less than the wall clock: printed beside it.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
    const thread_ms = async () => {
      const { metrics } = await cdp.send("Performance.getMetrics");
      return metrics.find((m) => m.name === "ThreadTime").value * 1000;
    };
    const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
    const open = { flat: [], deep: [] };
    const cpu = { flat: [], deep: [] };
    // In turns, so that a busy moment of the machine hits both; the first
    // turn (the engine compiling the paths it takes) is left out.
    for (let k = 0; k <= OPENS; k++) {
      for (const deep of [false, true]) {
        await page.evaluate(
          ([n, d]) => window.workspace_bench.prepare_plan(n, d),
          [TASKS, deep],
        );
        const before = await thread_ms();
        const ms = await page.evaluate(() =>
          window.workspace_bench.open_plan(),
        );
        const spent = (await thread_ms()) - before;
        if (k > 0) {
          open[deep ? "deep" : "flat"].push(ms);
          cpu[deep ? "deep" : "flat"].push(spent);
        }
      }
    }
    // The first fold of the page is timed apart (the engine has not yet
    // compiled the paths it takes); the budget holds for the next ones.
    const cold = [
      await page.evaluate(() => window.workspace_bench.fold_all(true)),
      await page.evaluate(() => window.workspace_bench.fold_all(false)),
    ];
    const fold = [];
    const unfold = [];
    for (let k = 0; k < 5; k++) {
      fold.push(
        await page.evaluate(() => window.workspace_bench.fold_all(true)),
      );
      unfold.push(
        await page.evaluate(() => window.workspace_bench.fold_all(false)),
      );
    }
    const figures = {
      flat: median(open.flat),
      deep: median(open.deep),
      fold: median(fold),
      unfold: median(unfold),
      slowest_fold: Math.max(median(fold), median(unfold)),
      slowest: Math.max(...fold, ...unfold),
    };
    figures.ratio = figures.deep / figures.flat;
    const cpu_flat = median(cpu.flat);
    const cpu_deep = median(cpu.deep);
    console.log(
      `the Tasks page in Chromium, ${TASKS} tasks, to the drawn frame: ` +
        `opening flat ${figures.flat} ms, three levels ${figures.deep} ms ` +
        `(medians of ${OPENS}; ratio ${figures.ratio.toFixed(2)}, at most ${OPEN_MAX_RATIO}; ` +
        `main thread CPU ${cpu_flat.toFixed(1)} and ${cpu_deep.toFixed(1)} ms, ` +
        `ratio ${(cpu_deep / cpu_flat).toFixed(2)}); ` +
        `collapse all ${figures.fold} ms, expand all ${figures.unfold} ms (medians of 5) ` +
        `(budget ${FOLD_BUDGET_MS} ms; slowest of 10 ${figures.slowest} ms; ` +
        `the page's first collapse and expand ${cold[0]} and ${cold[1]} ms)`,
    );
    return figures;
  } finally {
    await browser.close();
    rmSync(dir, { recursive: true, force: true });
  }
}
