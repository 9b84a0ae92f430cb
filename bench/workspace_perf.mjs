#!/usr/bin/env node
// Task workspace timings in Chromium with a large project (2,000 tasks,
// 3,000 links): the whole page (counters, list and chart) drawn after the
// task list arrives, one keystroke in the search box refiltering list and
// chart, and a frame of scrolling with the card list and with the task table
// beside the chart (for information, as a ratio of the two). Prints medians against the budgets; exits 1 when one is over.
// With WORKSPACE_PROFILE=1 the bundle is left unminified and kept, and after
// the timings a few more arrivals and keystrokes are sampled by the
// JavaScript profiler, only from the change to the drawn frame: the
// functions with the most self time are listed, then with all they call, and
// each sample is written beside the bundle as a .cpuprofile for DevTools.
//
// Usage: node bench/workspace_perf.mjs [tasks] [links]
import { createRequire } from "node:module";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const frontend = path.resolve(here, "../frontend");
const e2e = path.resolve(here, "../e2e");
const TASKS = Number(process.argv[2] ?? 2000);
const LINKS = Number(process.argv[3] ?? 3000);
const BUDGET = { interactive: 500, keystroke: 50 };
const PROFILE = process.env.WORKSPACE_PROFILE === "1";

const from_frontend = createRequire(path.join(frontend, "package.json"));
const from_e2e = createRequire(path.join(e2e, "package.json"));
const vite = await import(pathToFileURL(from_frontend.resolve("vite")).href);
const playwright = await import(
  pathToFileURL(from_e2e.resolve("playwright-core")).href
);
const chromium = playwright.chromium ?? playwright.default.chromium;

const out = mkdtempSync(path.join(tmpdir(), "workspace-bench-"));
try {
  await vite.build({
    root: frontend,
    configFile: path.join(frontend, "vite.config.ts"),
    base: "/",
    logLevel: "warn",
    build: {
      outDir: out,
      emptyOutDir: true,
      minify: PROFILE ? false : undefined,
      rollupOptions: {
        input: path.join(frontend, "workspace/bench/harness.html"),
      },
    },
  });

  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: ["--disable-gpu-vsync", "--disable-frame-rate-limit", "--no-sandbox"],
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
    const file = path.join(out, new URL(route.request().url()).pathname);
    route.fulfill({
      body: readFileSync(file),
      contentType: types[path.extname(file)] ?? "application/octet-stream",
    });
  });
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.goto("http://bench.local/workspace/bench/harness.html");
  await page.waitForFunction(() => window.workspace_bench !== undefined);

  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const cpu = async () =>
    (await cdp.send("Performance.getMetrics")).metrics.find(
      (m) => m.name === "ThreadTime",
    ).value * 1000;
  async function timed(fn, arg) {
    const c0 = await cpu();
    const wall = await page.evaluate(fn, arg);
    return { wall, cpu: (await cpu()) - c0 };
  }
  const median = (v) => {
    const s = [...v].sort((a, b) => a - b);
    const m = s.length >> 1;
    return (
      Math.round((s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2) * 100) / 100
    );
  };
  const summary = (samples) => ({
    wall: median(samples.map((s) => s.wall)),
    cpu: median(samples.map((s) => s.cpu)),
  });

  const loads = [];
  const first_rows = [];
  for (let k = 0; k < 5; k++) {
    loads.push(
      await timed(
        ([t, l]) => window.workspace_bench.load(t, l),
        [TASKS, LINKS],
      ),
    );
    first_rows.push(
      await page.evaluate(() => window.workspace_bench.first_rows()),
    );
  }
  const all_rows = await page.evaluate(() => window.workspace_bench.settle());

  // "任务 1" narrows step by step ("任务 1" keeps about half the rows), then
  // deleting widens again: both directions redraw list and chart.
  const strokes = [];
  for (let round = 0; round < 3; round++) {
    for (const c of ["任", "务", " ", "1"]) {
      strokes.push(
        await timed((ch) => window.workspace_bench.keystroke(ch), c),
      );
      await page.evaluate(() => window.workspace_bench.settle());
    }
    for (let k = 0; k < 4; k++) {
      strokes.push(await timed(() => window.workspace_bench.keystroke(null)));
      await page.evaluate(() => window.workspace_bench.settle());
    }
  }
  // Scrolling a frame at a time, 3 rows a frame, the card list beside the
  // chart against the table beside it, in turns so that both see the same
  // host load.
  const FRAMES = 120;
  const scrolls = { card: [], table: [] };
  for (let round = 0; round < 3; round++) {
    for (const view of ["card", "table"]) {
      await page.evaluate((v) => window.workspace_bench.show_view(v), view);
      const c0 = await cpu();
      const frames = await page.evaluate(
        (n) => window.workspace_bench.scroll(n, 150),
        FRAMES,
      );
      const spent = (await cpu()) - c0;
      scrolls[view].push({ frames, cpu: spent / FRAMES });
    }
  }
  await page.evaluate(() => window.workspace_bench.show_view("card"));
  if (PROFILE) {
    await profile_phases(cdp, page, out);
  }
  await browser.close();

  const rows = [
    [
      "interactive after the tasks arrive (median of 5)",
      summary(loads),
      BUDGET.interactive,
    ],
    [
      "search keystroke refilter (median of 24)",
      summary(strokes),
      BUDGET.keystroke,
    ],
    [
      "search keystroke refilter (slowest of 24)",
      {
        cpu: Math.round(Math.max(...strokes.map((s) => s.cpu)) * 100) / 100,
        wall: Math.max(...strokes.map((s) => s.wall)),
      },
      null,
    ],
  ];
  const p90 = (v) => {
    const s = [...v].sort((a, b) => a - b);
    return s[Math.min(s.length - 1, Math.floor(s.length * 0.9))];
  };
  const scrolled = {};
  for (const view of ["card", "table"]) {
    const frames = scrolls[view].flatMap((r) => r.frames);
    scrolled[view] = {
      wall: median(frames),
      p90: p90(frames),
      cpu: median(scrolls[view].map((r) => r.cpu)),
    };
    rows.push([
      `scroll frame, ${view === "card" ? "cards" : "table"} beside the chart (median of ${frames.length})`,
      {
        cpu: Math.round(scrolled[view].cpu * 100) / 100,
        wall: scrolled[view].wall,
      },
      null,
    ]);
  }
  console.log(
    `workspace bench: ${TASKS} tasks, ${LINKS} links, Chromium; milliseconds ` +
      `(list rows in the first frame after arrival: ${first_rows[0]}, ${all_rows} once all are drawn)`,
  );
  console.log(
    `  ${"".padEnd(52)} ${"cpu".padStart(8)} ${"wall".padStart(8)}  budget`,
  );
  let over = false;
  for (const [name, value, budget] of rows) {
    const ok = budget === null || value.cpu <= budget;
    over ||= !ok;
    const verdict =
      budget === null ? "(for information)" : `${budget} ${ok ? "ok" : "OVER"}`;
    console.log(
      `  ${name.padEnd(52)} ${String(value.cpu).padStart(8)} ${String(value.wall).padStart(8)}  ${verdict}`,
    );
  }
  console.log(
    `  scroll frame, table / cards: cpu ${(scrolled.table.cpu / scrolled.card.cpu).toFixed(2)}, ` +
      `wall ${(scrolled.table.wall / scrolled.card.wall).toFixed(2)} ` +
      `(90th percentile wall: table ${scrolled.table.p90}, cards ${scrolled.card.p90})`,
  );
  console.log(
    `  (host load average ${loadavg()[0].toFixed(1)}; the budget is checked against the cpu column)`,
  );
  process.exitCode = over ? 1 : 0;
} finally {
  if (PROFILE) console.log(`(bundle kept in ${out})`);
  else rmSync(out, { recursive: true, force: true });
}

async function profile_phases(cdp, page, out) {
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
  const sampled = async (into, fn, arg) => {
    await cdp.send("Profiler.start");
    await page.evaluate(fn, arg);
    const { profile } = await cdp.send("Profiler.stop");
    into.profiles.push(profile);
    const by_id = new Map(profile.nodes.map((n) => [n.id, n]));
    const parent = new Map();
    for (const n of profile.nodes)
      for (const c of n.children ?? []) parent.set(c, n.id);
    const key_of = (n) => {
      const f = n.callFrame;
      return `${f.functionName || "(anon)"} ${f.url.split("/").pop()}:${f.lineNumber + 1}`;
    };
    profile.samples.forEach((id, k) => {
      const ms = (profile.timeDeltas[k] ?? 0) / 1000;
      const key = key_of(by_id.get(id));
      into.self.set(key, (into.self.get(key) ?? 0) + ms);
      const seen = new Set();
      for (let n = id; n !== undefined; n = parent.get(n)) {
        const node = by_id.get(n);
        if (!node.callFrame.url || seen.has(key_of(node))) continue;
        seen.add(key_of(node));
        into.total.set(key_of(node), (into.total.get(key_of(node)) ?? 0) + ms);
      }
    });
  };
  const report = (name, { self, total, profiles }) => {
    profiles.forEach((p, k) =>
      writeFileSync(
        path.join(out, `${name}-${k + 1}.cpuprofile`),
        JSON.stringify(p),
      ),
    );
    const sum = [...self.values()].reduce((a, b) => a + b, 0);
    console.log(`profile ${name}: ${sum.toFixed(0)} ms sampled; self time`);
    for (const [key, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25))
      console.log(`  ${ms.toFixed(1).padStart(8)}  ${key}`);
    console.log(`profile ${name}: with all they call`);
    for (const [key, ms] of [...total].sort((a, b) => b[1] - a[1]).slice(0, 40))
      console.log(`  ${ms.toFixed(1).padStart(8)}  ${key}`);
  };
  const settle = () => page.evaluate(() => window.workspace_bench.settle());

  // An empty project first, so the arrival's own emptying costs nothing.
  const arrival = { self: new Map(), total: new Map(), profiles: [] };
  for (let k = 0; k < 5; k++) {
    await page.evaluate(() => window.workspace_bench.load(0, 0));
    await sampled(arrival, ([t, l]) => window.workspace_bench.load(t, l), [
      TASKS,
      LINKS,
    ]);
    await settle();
  }
  report("arrival", arrival);
  const strokes = { self: new Map(), total: new Map(), profiles: [] };
  for (let round = 0; round < 2; round++) {
    for (const c of ["任", "务", " ", "1", null, null, null, null]) {
      await sampled(strokes, (ch) => window.workspace_bench.keystroke(ch), c);
      await settle();
    }
  }
  report("keystrokes", strokes);
}
