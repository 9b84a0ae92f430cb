// The main journey in the real desktop app, as a user walks it: the login screen, a
// new project with three linked tasks, a dragged bar, the arrows, a baseline, the Excel
// export, closing the window; then a second start finds the project again.
// Runs through run.sh (private X server and network namespace). LUMORA_APP names the
// program (default dist/lumora-gantt, with its service in sidecar/ beside it).

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {
  App,
  ENTER,
  ROOT,
  descendants,
  exitRecorder,
  isGone,
  makeHome,
  readLog,
  startDriver,
  until,
} from "./app.mjs";
import { zipEntries } from "./zip.mjs";

const exe = process.env.LUMORA_APP ?? path.join(ROOT, "dist", "lumora-gantt");
const PROJECT = "桌面旅程";

function day(offset) {
  const d = new Date();
  d.setDate(d.getDate() + offset);
  const pad = (n) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

const TASKS = [
  { name: "需求调研", start: day(0), end: day(3), after: null },
  { name: "方案设计", start: day(4), end: day(7), after: "需求调研" },
  { name: "开发实现", start: day(8), end: day(12), after: "方案设计" },
];

let home;
let driver;
let recorder;
let app;
let broken = false;

// The journey's steps build on each other: after a failure the rest are skipped.
function step(name, fn) {
  it(name, async (t) => {
    if (broken) return t.skip("an earlier step failed");
    try {
      await fn();
    } catch (error) {
      broken = true;
      await app?.screenshot("desktop-failure").catch(() => null);
      throw error;
    }
  });
}

// Closes the window as a user does and checks the program ends cleanly with its tree.
async function closeAndCheck(session, closesBefore) {
  const tree = descendants(driver.process.pid);
  assert.ok(tree.length >= 3, `the app runs as a process tree (${tree.length} processes)`);
  await session.closeWindow();
  await until("the exit status", () => recorder.status(), 20000);
  assert.equal(recorder.status(), "0", "exit code");
  await until("every process of the app to end", () => tree.every(isGone), 15000);
  await session.end();
  const closes = readLog(home).filter((l) => l.endsWith("[app_lib][INFO] 窗口关闭，清理进程..."));
  assert.equal(closes.length, closesBefore + 1);
  assert.match(readLog(home).at(-1), /\[app_lib\]\[INFO\] 已清理 PID: \d+$/);
}

describe("the desktop app's main journey", { timeout: 600000 }, () => {
  before(async () => {
    assert.ok(fs.existsSync(exe), `${exe} is missing: run make build`);
    home = makeHome();
    recorder = exitRecorder(home, exe);
    driver = await startDriver(4460, home.env);
  });

  after(async () => {
    // After a failure: close what is open and leave no process of the app behind.
    const left = driver ? descendants(driver.process.pid) : [];
    await app?.closeWindow();
    await app?.end();
    await driver?.stop();
    await until("the app's processes to end", () => left.every(isGone), 10000).catch(() => {
      for (const pid of left.filter((p) => !isGone(p))) process.kill(pid, "SIGKILL");
    });
    home?.remove();
  });

  step("starts to the login screen", async () => {
    app = await App.open(driver, recorder.script);
    await app.session.navigate("app://localhost/");
    await app.find(".login-box .logo", "澜序甘特图");
    assert.equal(await app.path(), "/login");
    await until("the service to be ready", () => readLog(home).some((l) => l.endsWith("Sidecar 已就绪")), 20000);
    await app.screenshot("desktop-login");
  });

  step("logs in and creates a project", async () => {
    await app.type('.login-box input[placeholder="用户名"]', "admin");
    await app.type('.login-box input[placeholder="密码"]', "tulip586");
    await app.click(".login-box button.submit");
    await until("the project selection", async () => (await app.path()) === "/select-project", 15000);
    await app.type('input[placeholder="项目名称（如：XX系统开发）"]', PROJECT);
    await app.click("button", "✚ 创建项目");
    await app.toast("项目创建成功");
    await until("the dashboard", async () => (await app.path()) === "/dashboard", 15000);
    await app.find(".sidebar .project-name", PROJECT);
  });

  step("adds three linked tasks", async () => {
    await app.click("button", "📋 管理任务");
    await app.find(".task-count", "0 / 0");
    for (const task of TASKS) {
      await app.click(".top-toolbar .btn-add");
      await app.find(".el-dialog.task-editor", "➕ 新增任务");
      await app.type('.task-editor input[placeholder="请输入任务名称"]', task.name);
      await app.type(".task-editor .form-start input", task.start + ENTER);
      await app.type(".task-editor .form-end input", task.end + ENTER);
      if (task.after) {
        await app.reveal(".task-editor .form-deps", ".el-select-dropdown__item", task.after);
        await app.click(".el-select-dropdown__item", task.after);
        await app.click(".task-editor .el-dialog__title");
      }
      await app.click(".task-editor .editor-save");
      await app.toast("已添加");
      await app.gone(".el-dialog.task-editor");
    }
    const n = TASKS.length;
    await app.find(".task-count", `${n} / ${n}`);
    const names = await app.execute("return [...document.querySelectorAll('.task-item .task-name')].map((e) => e.textContent);");
    assert.deepEqual(names, TASKS.map((t) => t.name));
  });

  step("shows the arrows between linked tasks", async () => {
    const arrows = () => app.execute("return document.querySelectorAll('.dependency-svg path.dep-arrow').length;");
    assert.equal(await arrows(), 0);
    await app.click(".top-toolbar .btn-show-deps");
    await until("two arrows", async () => (await arrows()) === 2, 10000);
  });

  step("moves a task by dragging its bar", async () => {
    const bar = await app.execute("return document.querySelectorAll('.gantt-rows .gantt-bar')[2];");
    assert.ok(bar, "the third task has a bar");
    await app.drag(bar, 150, 0);
    const toast = await app.toast("开发实现");
    const text = await app.execute("return arguments[0].textContent;", [toast]);
    const moved = /已调整: (\d{4}-\d\d-\d\d) → (\d{4}-\d\d-\d\d)/.exec(text);
    assert.ok(moved, `toast: ${text}`);
    assert.ok(moved[1] > TASKS[2].start, `moved later: ${moved[1]}`);
    const days = (a, b) => (Date.parse(b) - Date.parse(a)) / 86400000;
    assert.equal(days(moved[1], moved[2]), days(TASKS[2].start, TASKS[2].end), "the length is kept");
    await app.screenshot("desktop-workspace");
  });

  step("saves a baseline", async () => {
    await app.reveal(".top-toolbar .btn-more", ".top-toolbar .btn-baseline-save", "保存基线");
    await app.click(".top-toolbar .btn-baseline-save");
    await app.type('input[placeholder="基线名称（如：第一版计划）"]', "第一版");
    await app.click(".el-dialog button", "保存");
    await app.toast("基线已保存");
    await app.gone(".el-dialog", "📐 保存基线");
    // The toast sits over the toolbar until it fades.
    await app.gone(".el-message", "基线已保存");
    await app.reveal(".top-toolbar .btn-more", ".top-toolbar .btn-baselines", "(1)");
  });

  step("exports the tasks to an Excel file in the downloads folder", async () => {
    await app.choose(".top-toolbar .btn-export", ".el-dropdown-menu__item", "📗 导出 Excel");
    await app.toast("导出成功");
    const file = path.join(home.downloads, "tasks.xlsx");
    const entries = await until(
      "tasks.xlsx in the downloads folder",
      () => {
        try {
          return zipEntries(fs.readFileSync(file));
        } catch {
          return null;
        }
      },
      20000,
    );
    const sheets = [...entries.keys()].filter((n) => n.startsWith("xl/worksheets/"));
    assert.ok(sheets.length >= 1, `worksheets: ${[...entries.keys()]}`);
    const text = [...entries].filter(([n]) => n.endsWith(".xml")).map(([, read]) => read()).join("");
    for (const task of TASKS) assert.ok(text.includes(task.name), `the workbook names ${task.name}`);
  });

  step("closes with exit code 0, ends the service tree and logs start and close", async () => {
    await closeAndCheck(app, 0);
    const log = readLog(home).map((l) => l.replace(/^\[[^\]]*\]/, ""));
    const at = (text) => log.findIndex((l) => l.includes(text));
    assert.ok(at("Sidecar 已启动 (PID: ") >= 0 && at("Sidecar 已就绪") > at("Sidecar 已启动 (PID: "));
    assert.ok(at("窗口关闭，清理进程...") > at("Sidecar 已就绪"));
  });

  step("starts again with the session and the project kept", async () => {
    app = await App.open(driver, recorder.script);
    await app.session.navigate("app://localhost/");
    await app.find(".sidebar .project-name", PROJECT);
    assert.equal(await app.path(), "/select-project");
    await app.click(".project-card", PROJECT);
    await until("the dashboard", async () => (await app.path()) === "/dashboard", 15000);
    const total = () => app.execute("return document.querySelector('.dashboard .stat-num')?.textContent ?? null;");
    await until("the dashboard's task count", async () => (await total()) === String(TASKS.length), 15000);
    await app.screenshot("desktop-dashboard");
    await closeAndCheck(app, 1);
  });
});
