// "📄 导出 PDF (多页)" in the real desktop app: a small plan whose names hold
// characters that some CJK fonts map back to look-alike radicals (甘, 行, 页) goes to
// a PDF in the downloads folder without any dialog. The file's fonts are embedded
// subsets, its text gives every name back exactly, its pages show coloured bars, and
// nothing else is left in the folder. Arguments the shell does not accept are refused.
// Runs through run.sh (private X server and network namespace).

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { App, ARTIFACTS, ROOT, descendants, isGone, makeHome, readLog, startDriver, until } from "./app.mjs";

const exe = process.env.LUMORA_APP ?? path.join(ROOT, "dist", "lumora-gantt");
const PROJECT = "甘特行页";
const API = "http://127.0.0.1:8010/api";

function day(offset) {
  const d = new Date(Date.UTC(2026, 2, 2) + offset * 86400000);
  return d.toISOString().slice(0, 10);
}

const TASKS = [
  { name: "甘特图评审", start: 0, days: 9, status: "in_progress" },
  { name: "行动计划", start: 6, days: 14, status: "not_started" },
  { name: "页面设计", start: 18, days: 20, status: "completed" },
  { name: "发布上线", start: 40, days: 1, status: "delayed" },
];

const run = (tool, args) => execFileSync(tool, args, { encoding: "utf8" });

// Pixels of a binary PPM (pdftoppm's default) whose channels differ widely: bar fills,
// not the grey and black of text and grid lines.
function colouredPixels(file) {
  const data = fs.readFileSync(file);
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(data.toString("latin1", 0, 40));
  assert.ok(header, "a binary PPM");
  let count = 0;
  for (let i = header[0].length; i + 2 < data.length; i += 3) {
    const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
    if (Math.max(r, g, b) - Math.min(r, g, b) > 90) count++;
  }
  return count;
}

let home;
let driver;
let app;

describe("the multi-page PDF in the desktop app", { timeout: 180000 }, () => {
  before(async () => {
    assert.ok(fs.existsSync(exe), `${exe} is missing: run make build`);
    home = makeHome();
    driver = await startDriver(4462, home.env);
    app = await App.open(driver, exe);
    await app.session.navigate("app://localhost/");
    await until("the service to be ready", () => readLog(home).some((l) => l.endsWith("Sidecar 已就绪")), 20000);
  });

  after(async () => {
    const left = driver ? descendants(driver.process.pid) : [];
    await app?.screenshot("desktop-pdf-last").catch(() => null);
    await app?.closeWindow();
    await app?.end();
    await driver?.stop();
    await until("the app's processes to end", () => left.every(isGone), 10000).catch(() => {
      for (const pid of left.filter((p) => !isGone(p))) process.kill(pid, "SIGKILL");
    });
    home?.remove();
  });

  it("writes the pages to the downloads folder: embedded subset fonts, exact text, coloured bars", async () => {
    await app.type('.login-box input[placeholder="用户名"]', "admin");
    await app.type('.login-box input[placeholder="密码"]', "tulip586");
    await app.click(".login-box button.submit");
    await until("the project selection", async () => (await app.path()) === "/select-project", 15000);
    await app.type('input[placeholder="项目名称（如：XX系统开发）"]', PROJECT);
    await app.click("button", "✚ 创建项目");
    await until("the dashboard", async () => (await app.path()) === "/dashboard", 15000);

    // The tasks go in through the service as the page would send them; two pages across.
    const created = await app.session.driver.call("POST", `${app.session.path}/execute/async`, {
      script: `const [api, tasks] = arguments; const done = arguments[arguments.length - 1];
        const project_id = Number(localStorage.getItem('gantt_project_id'));
        const headers = { 'Content-Type': 'application/json', Authorization: 'Bearer ' + localStorage.getItem('gantt_token') };
        localStorage.setItem('gantt_print_setup_' + project_id, JSON.stringify({ paper: 'A4', orientation: 'landscape', scaling: 'fit', pages_wide: 2, time_scale: 'day', rows: 'all' }));
        (async () => {
          for (const t of tasks) {
            const r = await fetch(api + '/tasks', { method: 'POST', headers, body: JSON.stringify({ ...t, project_id, notes: '', assignee_id: null, color: '#6366f1', dependencies: [], is_milestone: false }) });
            if (!r.ok) return r.status;
          }
          return 'ok';
        })().then(done, (e) => done(String(e)));`,
      args: [API, TASKS.map((t) => ({ name: t.name, start_date: day(t.start), end_date: day(t.start + t.days - 1), status: t.status, progress: 40 }))],
    });
    assert.equal(created, "ok");
    await app.click("button", "📋 管理任务");
    await app.find(".task-count", `${TASKS.length} / ${TASKS.length}`);

    await app.choose(".top-toolbar .btn-export", ".el-dropdown-menu__item", "📄 导出 PDF (多页)");
    await app.find(".print-setup-dialog .print-preview-count", "共 2 × 1 页");
    await app.click(".print-setup-dialog .print-confirm", "导出 PDF");
    const toast = await app.toast("PDF 已保存到下载文件夹", 30000);
    const said = await app.execute("return arguments[0].textContent;", [toast]);

    const files = fs.readdirSync(home.downloads);
    assert.equal(files.length, 1, `only the PDF is left: ${files}`);
    assert.match(files[0], new RegExp(`^${PROJECT}_甘特图_\\d{4}-\\d\\d-\\d\\d\\.pdf$`));
    assert.ok(said.includes(files[0]), `the toast names the file: ${said}`);
    const pdf = path.join(home.downloads, files[0]);
    fs.copyFileSync(pdf, path.join(ARTIFACTS, "desktop-pages.pdf"));

    assert.match(run("pdfinfo", [pdf]), /^Pages:\s+3$/m, "the overview and two pages");
    const fonts = run("pdffonts", [pdf]).trim().split("\n").slice(2);
    assert.ok(fonts.length > 0, "the file has fonts");
    for (const line of fonts) {
      // name type encoding emb sub uni object ID: every font embedded as a subset.
      const cols = line.trim().split(/\s+/);
      assert.deepEqual(cols.slice(-5, -3), ["yes", "yes"], `embedded subset: ${line}`);
      assert.match(cols[0], /^[A-Z]{6}\+/, `a subset's name: ${line}`);
    }
    const text = run("pdftotext", ["-layout", pdf, "-"]);
    for (const task of TASKS) assert.ok(text.includes(task.name), `the text holds ${task.name} as typed`);
    assert.ok(text.includes(`澜序智能 · ${PROJECT} · 甘特图`), "the heading reads as written");
    assert.doesNotMatch(text, /[\u2e80-\u2fdf]/, "no look-alike radicals");

    const prefix = path.join(home.root, "page");
    run("pdftoppm", ["-r", "40", "-f", "2", "-l", "2", pdf, prefix]);
    const page = fs.readdirSync(home.root).find((f) => f.startsWith("page") && f.endsWith(".ppm"));
    assert.ok(colouredPixels(path.join(home.root, page)) > 200, "the first page shows coloured bars");
  });

  it("refuses arguments it does not accept and writes nothing", async () => {
    const invoke = (name, args) =>
      app.session.driver.call("POST", `${app.session.path}/execute/async`, {
        script:
          "const done = arguments[arguments.length - 1];" +
          "window.lumoraShell.invoke(arguments[0], arguments[1]).then((v) => done({ value: v }), (e) => done({ error: String(e && e.message || e) }));",
        args: [name, args],
      });
    const good = {
      file_name: "拒绝",
      paper: "A4",
      orientation: "portrait",
      margins_mm: { top: 10, right: 10, bottom: 10, left: 10 },
      pages: ['<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><text y="9">甘</text></svg>'],
    };
    const refused = [
      [{ ...good, file_name: "../逃逸" }, "文件名无效"],
      [{ ...good, file_name: ".隐藏" }, "文件名无效"],
      [{ ...good, paper: "A0" }, "不支持的纸张"],
      [{ ...good, margins_mm: { ...good.margins_mm, top: 500 } }, "页边距无效"],
      [{ ...good, pages: [] }, "打印文档无效"],
      [{ ...good, output: "/tmp/x.pdf" }, "未知参数: output"],
    ];
    const before = fs.readdirSync(home.downloads);
    for (const [args, error] of refused) {
      assert.deepEqual(await invoke("print_to_pdf", args), { error }, JSON.stringify(args).slice(0, 80));
    }
    assert.deepEqual(await invoke("app_version", { any: 1 }), { error: "此命令不接受参数" });
    assert.deepEqual(await invoke("cancel_print_to_pdf"), { value: false });
    assert.deepEqual(fs.readdirSync(home.downloads), before);
  });
});
