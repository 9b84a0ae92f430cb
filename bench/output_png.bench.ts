// PNG export of the chart: a 500-task project in a 1400 × 700 chart area,
// timed from the menu click to the download in Chromium. Budget: 1.5 s.
// Prints the median and the spread of the runs; asserts nothing.
import { readdirSync, readFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import type { Page } from "playwright-core";
import {
  api_call,
  api_token,
  login,
  open_workspace,
  start_env,
  type Env,
} from "../e2e/support/env";

const TASKS = 500;
const RUNS = 7;
const AREA = { width: 1400, height: 700 };
const BUDGET_MS = 1500;

const iso = (d: Date): string => d.toISOString().slice(0, 10);

let env: Env;

beforeAll(async () => {
  env = await start_env();
});
afterAll(async () => {
  await env?.stop();
});

async function seed(): Promise<{ id: number; name: string; color: string }> {
  const token = await api_token();
  const project = (await api_call(token, "POST", "/projects", {
    name: "输出基准",
    description: "",
    color: "#6366f1",
  })) as { id: number; name: string; color: string };
  const base = new Date();
  base.setUTCDate(base.getUTCDate() - 30);
  const statuses = ["not_started", "in_progress", "completed", "delayed"];
  for (let i = 0; i < TASKS; i++) {
    const start = new Date(base);
    start.setUTCDate(base.getUTCDate() + (i % 60));
    const end = new Date(start);
    end.setUTCDate(start.getUTCDate() + 2 + (i % 9));
    await api_call(token, "POST", "/tasks", {
      name: `任务 ${i + 1}`,
      start_date: iso(start),
      end_date: iso(end),
      progress: (i * 7) % 101,
      status: statuses[i % 4],
      notes: "",
      is_milestone: i % 25 === 0,
      assignee_id: null,
      color: "#6366f1",
      dependencies: [],
      project_id: project.id,
    });
  }
  return project;
}

/** Resizes the window until the chart area is exactly AREA. */
async function fit_chart_area(page: Page): Promise<void> {
  for (let attempt = 0; attempt < 3; attempt++) {
    const box = await page.locator(".gantt-container").evaluate((el) => {
      const r = el.getBoundingClientRect();
      return { width: r.width, height: r.height };
    });
    if (
      Math.round(box.width) === AREA.width &&
      Math.round(box.height) === AREA.height
    )
      return;
    const viewport = page.viewportSize()!;
    await page.setViewportSize({
      width: viewport.width + AREA.width - Math.round(box.width),
      height: viewport.height + AREA.height - Math.round(box.height),
    });
  }
}

/**
 * CPU seconds used so far by the processes started from this one (Chromium's
 * browser, renderer and GPU processes; the service idles meanwhile). Unlike
 * the wall clock it does not grow when other work crowds the machine.
 */
function browser_cpu_seconds(): number {
  const stats = new Map<number, { ppid: number; ticks: number }>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      stats.set(Number(entry), {
        ppid: Number(fields[1]),
        ticks: Number(fields[11]) + Number(fields[12]),
      });
    } catch {
      // ended meanwhile
    }
  }
  const mine = (pid: number): boolean => {
    for (
      let p = stats.get(pid)?.ppid;
      p !== undefined && p > 1;
      p = stats.get(p)?.ppid
    ) {
      if (p === process.pid) return true;
    }
    return false;
  };
  let ticks = 0;
  for (const [pid, stat] of stats) if (mine(pid)) ticks += stat.ticks;
  return ticks / 100; // USER_HZ
}

/** Top functions by self time of a CPU profile (when OUTPUT_PROFILE=1). */
function print_profile(result: unknown): void {
  const { profile } = result as {
    profile: {
      nodes: {
        id: number;
        callFrame: { functionName: string; url: string; lineNumber: number };
      }[];
      samples: number[];
      timeDeltas: number[];
    };
  };
  const by_id = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map<string, number>();
  profile.samples.forEach((id, i) => {
    const f = by_id.get(id)!.callFrame;
    const key = `${f.functionName || "(anon)"} ${f.url.split("/").pop()}:${f.lineNumber}`;
    self.set(key, (self.get(key) ?? 0) + (profile.timeDeltas[i] ?? 0) / 1000);
  });
  const top = [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 25);
  for (const [key, ms] of top)
    console.log(`${ms.toFixed(0).padStart(7)} ms  ${key}`);
}

it(`PNG export of a ${TASKS}-task chart in a ${AREA.width} × ${AREA.height} area`, async () => {
  const project = await seed();
  const context = await env.browser.newContext({
    viewport: { width: 1900, height: 1100 },
  });
  const page = await context.newPage();
  await login(page);
  await open_workspace(page, project);
  // A long chart draws only the rows near its view: wait for the data and the first row.
  await page.locator(".task-count", { hasText: `${TASKS} / ${TASKS}` }).waitFor();
  await page.locator(".gantt-container .gantt-row").first().waitFor();
  await fit_chart_area(page);
  await page.getByRole("button", { name: "🔗 显示依赖" }).click();

  // Main-thread busy time of the page, less sensitive to a loaded machine
  // than the wall clock.
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const task_seconds = async (): Promise<number> => {
    const { metrics } = (await cdp.send("Performance.getMetrics")) as {
      metrics: { name: string; value: number }[];
    };
    return metrics.find((m) => m.name === "TaskDuration")?.value ?? 0;
  };
  const profile = process.env.OUTPUT_PROFILE === "1";
  if (profile) {
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
  }

  const times: number[] = [];
  const busy: number[] = [];
  const cpu: number[] = [];
  for (let run = 0; run <= RUNS; run++) {
    await page.getByRole("button", { name: "📤 导出" }).click();
    const item = page.getByRole("menuitem", { name: "🖼️ 导出 PNG 图片" });
    await item.waitFor();
    const download = page.waitForEvent("download", { timeout: 120_000 });
    const started = Date.now();
    const busy_before = await task_seconds();
    const cpu_before = browser_cpu_seconds();
    if (profile && run === 1) await cdp.send("Profiler.start");
    await item.click();
    const outcome = await Promise.race([
      download.then(() => "ok"),
      page
        .locator(".el-message--error")
        .first()
        .waitFor({ timeout: 120_000 })
        .then(() => page.locator(".el-message--error").first().textContent()),
    ]);
    if (outcome !== "ok") throw new Error(`export failed: ${outcome}`);
    const elapsed = Date.now() - started;
    const busy_ms = Math.round(((await task_seconds()) - busy_before) * 1000);
    const cpu_ms = Math.round((browser_cpu_seconds() - cpu_before) * 1000);
    if (profile && run === 1) print_profile(await cdp.send("Profiler.stop"));
    if (run > 0) {
      // the first run also loads the renderer
      times.push(elapsed);
      busy.push(busy_ms);
      cpu.push(cpu_ms);
    } else
      console.log(`first export (renderer loaded on demand): ${elapsed} ms`);
    await page.locator(".export-progress-dialog").waitFor({ state: "hidden" });
  }
  times.sort((a, b) => a - b);
  busy.sort((a, b) => a - b);
  cpu.sort((a, b) => a - b);
  const cpu_median = cpu[Math.floor(cpu.length / 2)]!;
  const median = times[Math.floor(times.length / 2)]!;
  const busy_median = busy[Math.floor(busy.length / 2)]!;
  const box = await page
    .locator(".gantt-container")
    .evaluate((el) => el.getBoundingClientRect());
  console.log(
    `output_png: ${TASKS} tasks, area ${Math.round(box.width)} × ${Math.round(box.height)}, ` +
      `${RUNS} runs: median ${median} ms, min ${times[0]} ms, max ${times[times.length - 1]} ms ` +
      `(budget ${BUDGET_MS} ms, ratio ${(median / BUDGET_MS).toFixed(2)}); ` +
      `page main thread busy: median ${busy_median} ms; ` +
      `Chromium CPU time: median ${cpu_median} ms (ratio ${(cpu_median / BUDGET_MS).toFixed(2)}); ` +
      `load average ${loadavg()[0]!.toFixed(1)} on ${cpus().length} cores`,
  );
  await context.close();
});
