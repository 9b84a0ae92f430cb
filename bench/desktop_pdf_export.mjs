// "📄 导出 PDF (多页)" in the real desktop app under Xvfb: a 2,000-task plan over a
// year on A3 landscape, day scale, fit to 4 pages wide. Timed from the click on
// "导出 PDF" in the page setup until the file stands complete in the downloads folder
// (the app writes it under a hidden name and renames it at the end), with the page's
// composing and the app's writing (from its log) apart; the file's size and pages. Budget: within 5 s and at most 10 MB. The same steps run in the reference
// app (LUMORA_REFERENCE_APP, an earlier build) in the same run, since the machine is
// noisy. Run through desktop_pdf_export.sh (private network namespace and X server).
// Asserts nothing.

import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { App, descendants, isGone, makeHome, readLog, sleep, startDriver, until } from "../e2e/desktop/app.mjs";

const APP = process.env.LUMORA_APP;
const REFERENCE = process.env.LUMORA_REFERENCE_APP;
const TASKS = 2000;
const RUNS = Number(process.env.PDF_BENCH_RUNS ?? 3);
const REFERENCE_RUNS = Number(process.env.PDF_BENCH_REFERENCE_RUNS ?? 1);
const BUDGET = { seconds: 5, mb: 10 };
const API = "http://127.0.0.1:8010/api";
const MB = 1024 * 1024;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function seed(app) {
  await app.type('.login-box input[placeholder="用户名"]', "admin");
  await app.type('.login-box input[placeholder="密码"]', "tulip586");
  await app.click(".login-box button.submit");
  await until("the project selection", async () => (await app.path()) === "/select-project", 20000);
  await app.type('input[placeholder="项目名称（如：XX系统开发）"]', "打印基准");
  await app.click("button", "✚ 创建项目");
  await until("the dashboard", async () => (await app.path()) === "/dashboard", 20000);
  const created = await app.call("POST", "/execute/async", {
    script: `const [api, count] = arguments; const done = arguments[arguments.length - 1];
      const project_id = Number(localStorage.getItem('gantt_project_id'));
      const headers = { 'Content-Type': 'application/json', Authorization: 'Bearer ' + localStorage.getItem('gantt_token') };
      localStorage.setItem('gantt_print_setup_' + project_id, JSON.stringify({ paper: 'A3', orientation: 'landscape', scaling: 'fit', pages_wide: 4, time_scale: 'day', rows: 'all' }));
      const iso = (d) => new Date(Date.UTC(2026, 0, 1) + d * 86400000).toISOString().slice(0, 10);
      const statuses = ['not_started', 'in_progress', 'completed', 'delayed'];
      const task = (i) => {
        const start = Math.floor((i * 350) / count);
        return { name: '甘特任务 ' + (i + 1) + ' 行页', start_date: iso(start), end_date: iso(start + 2 + (i % 14)),
          progress: (i * 7) % 101, status: statuses[i % 4], notes: '', is_milestone: i % 40 === 0,
          assignee_id: null, color: '#6366f1', dependencies: [], project_id };
      };
      (async () => {
        // In list order, a few at a time.
        for (let i = 0; i < count; i += 8) {
          const batch = [];
          for (let j = i; j < Math.min(count, i + 8); j++) batch.push(task(j));
          for (const t of batch) {
            const r = await fetch(api + '/tasks', { method: 'POST', headers, body: JSON.stringify(t) });
            if (!r.ok) return 'HTTP ' + r.status;
          }
        }
        return 'ok';
      })().then(done, (e) => done(String(e)));`,
    args: [API, TASKS],
  });
  if (created !== "ok") throw new Error(`seeding failed: ${created}`);
  await app.click("button", "📋 管理任务");
  await app.find(".task-count", `${TASKS} / ${TASKS}`, 120000);
}

// One export: the seconds until the file is complete, its bytes and pages.
async function exportOnce(app, home) {
  for (const f of fs.readdirSync(home.downloads)) fs.rmSync(path.join(home.downloads, f), { force: true });
  // The machine may be busy: the menu and the dialog get time.
  await app.choose(".top-toolbar .btn-export", ".el-dropdown-menu__item", "📄 导出 PDF (多页)", 60000);
  await app.find(".print-setup-dialog .print-preview-count", "共 4 ×", 60000);
  const confirm = await app.find(".print-setup-dialog .print-confirm", "导出 PDF", 60000);
  const started = Date.now();
  await app.execute("arguments[0].click();", [confirm]);
  let file = null;
  let composed = null;
  while (!file) {
    file = fs.readdirSync(home.downloads).find((f) => f.endsWith(".pdf") && !f.startsWith("."));
    if (Date.now() - started > 600000) throw new Error("no PDF within 10 minutes");
    // When the page hands its pages to the app: the progress says it is writing.
    if (!file && composed === null) {
      const writing = await app.execute(
        "return document.querySelector('.pdf-progress-text')?.textContent.includes('正在写入') ?? false;",
      );
      if (writing) composed = (Date.now() - started) / 1000;
    }
    if (!file) await sleep(20);
  }
  const seconds = (Date.now() - started) / 1000;
  // The app's own account of its writing, where it gives one.
  const logged = readLog(home)
    .map((l) => /PDF 已导出: .* \(\d+ 页, ([\d.]+) 秒\)$/.exec(l))
    .filter(Boolean)
    .at(-1);
  const pdf = path.join(home.downloads, file);
  const pages = Number(/^Pages:\s+(\d+)$/m.exec(execFileSync("pdfinfo", [pdf], { encoding: "utf8" }))?.[1]);
  const bytes = fs.statSync(pdf).size;
  // The toast goes before the next round.
  await app.toast("PDF 已保存到下载文件夹", 60000);
  await until("the toast to go", async () => !(await app.execute("return document.querySelector('.el-message') !== null;")), 60000);
  return { seconds, composed: composed ?? seconds, written: logged ? Number(logged[1]) : null, bytes, pages };
}

async function measure(exe, runs, port) {
  const home = makeHome();
  const driver = await startDriver(port, home.env);
  let app;
  try {
    app = await App.open(driver, exe);
    await app.session.navigate("app://localhost/");
    await until("the service", () => readLog(home).some((l) => l.endsWith("Sidecar 已就绪")), 30000);
    await seed(app);
    const results = [];
    for (let i = 0; i < runs; i++) results.push(await exportOnce(app, home));
    return {
      seconds: median(results.map((r) => r.seconds)),
      all: results.map((r) => r.seconds.toFixed(2)),
      composed: median(results.map((r) => r.composed)),
      written: results.every((r) => r.written !== null) ? median(results.map((r) => r.written)) : null,
      mb: results.at(-1).bytes / MB,
      pages: results.at(-1).pages,
    };
  } finally {
    const left = descendants(driver.process.pid);
    await app?.closeWindow().catch(() => null);
    await app?.end().catch(() => null);
    await driver.stop();
    await until("the app's processes to end", () => left.every(isGone), 10000).catch(() => {
      for (const pid of left.filter((p) => !isGone(p))) process.kill(pid, "SIGKILL");
    });
    home.remove();
  }
}

const line = (name, r) =>
  `${name}: ${r.seconds.toFixed(2)} s (runs ${r.all.join(", ")}; composed by ${r.composed.toFixed(2)} s` +
  `${r.written === null ? "" : `, the app writing ${r.written.toFixed(2)} s`}), ` +
  `${r.mb.toFixed(2)} MB, ${r.pages} pages`;

const ours = await measure(APP, RUNS, 4470);
console.log(`multi-page PDF of ${TASKS} tasks, a year at day scale, A3 landscape, 4 pages wide`);
console.log(line("this build", ours));
console.log(
  `  budget: ${(ours.seconds / BUDGET.seconds).toFixed(2)} of ${BUDGET.seconds} s, ${(ours.mb / BUDGET.mb).toFixed(2)} of ${BUDGET.mb} MB`,
);
if (REFERENCE) {
  const reference = await measure(REFERENCE, REFERENCE_RUNS, 4471);
  console.log(line(`reference (${process.env.LUMORA_REFERENCE_NAME ?? REFERENCE})`, reference));
  console.log(
    `  this build / reference: time ${(ours.seconds / reference.seconds).toFixed(3)}, size ${(ours.mb / reference.mb).toFixed(3)}`,
  );
} else {
  console.log("no reference app (LUMORA_REFERENCE_APP): no ratio");
}
