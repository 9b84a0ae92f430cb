// The installed desktop app under Xvfb: cold start to the login screen painted, start
// to the service ready, and the summed PSS of all its processes idle and with a
// 2,000-task project open. Run through desktop_startup.sh (private network namespace).
// LUMORA_INSTALLED names the installed program (its bin/lumora-gantt).
//
// "Painted" is read from the X server's own frame buffer (Xvfb -fbdir keeps the screen
// in an XWD file): the login screen's dark ground in the window's corner and its box,
// title and fields drawn across the middle.

import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { descendants, isGone, launch } from "../shell/tests/desktop/harness.mjs";
import { App, exitRecorder, makeHome, startDriver, until } from "../e2e/desktop/app.mjs";

const BIN = process.env.LUMORA_INSTALLED;
const RUNS = Number(process.env.DESKTOP_BENCH_RUNS ?? 5);
const BUDGET = { login: 1000, ready: 300, pss: 350 };
const API = "http://127.0.0.1:8010/api";

async function startXvfb() {
  const fbdir = fs.mkdtempSync(path.join(os.tmpdir(), "lumora-fb-"));
  let display = 140;
  while (fs.existsSync(`/tmp/.X${display}-lock`)) display++;
  const proc = spawn("Xvfb", [`:${display}`, "-screen", "0", "1400x900x24", "-fbdir", fbdir, "-nolisten", "tcp"], {
    stdio: "ignore",
  });
  const file = path.join(fbdir, "Xvfb_screen0");
  await until("Xvfb", () => fs.existsSync(`/tmp/.X11-unix/X${display}`) && fs.existsSync(file), 10000);
  return {
    display: `:${display}`,
    file,
    stop() {
      proc.kill();
      fs.rmSync(fbdir, { recursive: true, force: true });
    },
  };
}

// The screen as { width, height, pixel(x, y) -> [r, g, b] } from the XWD frame buffer.
function readScreen(file) {
  const buffer = fs.readFileSync(file);
  const header = buffer.readUInt32BE(0);
  const width = buffer.readUInt32BE(16);
  const height = buffer.readUInt32BE(20);
  const bytesPerLine = buffer.readUInt32BE(48);
  const start = header + buffer.readUInt32BE(76) * 12;
  return {
    width,
    height,
    pixel(x, y) {
      const v = buffer.readUInt32LE(start + y * bytesPerLine + x * 4);
      return [(v >> 16) & 255, (v >> 8) & 255, v & 255];
    },
  };
}

function loginPainted(file) {
  const screen = readScreen(file);
  const dark = ([r, g, b]) => r < 0x40 && g < 0x40 && b < 0x50;
  if (!dark(screen.pixel(20, 20)) || !dark(screen.pixel(screen.width - 20, screen.height - 20))) return false;
  const colours = new Set();
  const x = Math.floor(screen.width / 2);
  for (let y = 0; y < screen.height; y++) colours.add(screen.pixel(x, y).join());
  return colours.size >= 12;
}

// Summed PSS in MB, with the share of each program (by process name) beside it.
export function pssMb(pids) {
  let kb = 0;
  const parts = new Map();
  for (const pid of pids) {
    try {
      const own = Number(/^Pss:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))[1]);
      const name = fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      kb += own;
      parts.set(name, (parts.get(name) ?? 0) + own);
    } catch {
      // ended meanwhile
    }
  }
  const mb = kb / 1024;
  pssParts.push([...parts].map(([name, k]) => `${name} ${(k / 1024).toFixed(0)}`).join(", "));
  return mb;
}
const pssParts = [];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function closeRun(run) {
  const tree = [run.pid, ...descendants(run.pid)];
  run.proc.kill("SIGTERM");
  await run.exited;
  await until("the app to end", () => tree.every(isGone), 15000);
}

// One start of the program as a user makes it, in `home` (the first start there
// also creates the data folder and the first account).
async function coldStart(x, home, measureIdle) {
  {
    const started = performance.now();
    const run = launch({ exe: BIN, root: home.root, env: home.env });
    await until("the login screen", () => loginPainted(x.file), 20000);
    const login = performance.now() - started;
    const ready = (await run.line("Sidecar 已就绪", 20000)).ms;
    let idle = null;
    if (measureIdle) {
      await sleep(3000);
      idle = pssMb([run.pid, ...descendants(run.pid)]);
    }
    await closeRun(run);
    return { login, ready, idle };
  }
}

async function api(method, route, token, body) {
  const response = await fetch(API + route, {
    method,
    headers: { "Content-Type": "application/json", ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${method} ${route}: ${response.status}`);
  return response.json();
}

// The app with a 2,000-task project open in its task workspace (created through the
// service's API, opened by the interface as a user who had chosen it).
async function largeProject(x) {
  const home = makeHome();
  home.env.DISPLAY = x.display;
  const recorder = exitRecorder(home, BIN);
  // Without a GPU the app draws without GL, except when WebKitWebDriver starts it (its
  // screenshots need GL); this run takes none, so it asks for what users get.
  const gpu = fs.existsSync("/dev/dri") && fs.readdirSync("/dev/dri").some((n) => n.startsWith("renderD"));
  if (!gpu) home.env.GDK_GL ??= "disable";
  const driver = await startDriver(4470, home.env);
  try {
    const app = await App.open(driver, recorder.script);
    await app.session.navigate("app://localhost/");
    await app.find(".login-box");
    const login = await api("POST", "/auth/login", null, { username: "admin", password: "tulip586" });
    const project = await api("POST", "/projects", login.token, { name: "两千任务", description: "", color: "#3b82f6" });
    const base = Date.parse("2025-01-06");
    const day = (n) => new Date(base + n * 86400000).toISOString().slice(0, 10);
    let previous = null;
    for (let i = 0; i < 2000; i++) {
      const task = await api("POST", "/tasks", login.token, {
        project_id: project.id,
        name: `任务 ${i + 1}`,
        start_date: day(i % 300),
        end_date: day((i % 300) + 5),
        progress: i % 100,
        status: ["not_started", "in_progress", "completed", "delayed"][i % 4],
        notes: "",
        is_milestone: false,
        assignee_id: null,
        color: "#6366f1",
        dependencies: previous && i % 4 !== 0 ? [previous] : [],
      });
      previous = task.id;
    }
    await app.execute(
      `const [token, user, project] = arguments;
       localStorage.setItem('gantt_token', token);
       localStorage.setItem('gantt_user', JSON.stringify(user));
       localStorage.setItem('gantt_project_id', String(project.id));
       localStorage.setItem('gantt_project_name', project.name);
       localStorage.setItem('gantt_project_color', project.color);`,
      [login.token, login.user, project],
    );
    const opened = performance.now();
    await app.session.navigate("app://localhost/tasks");
    await app.find(".task-count", "2000 / 2000", 120000);
    await app.find(".gantt-rows .gantt-bar", "", 60000);
    const shown = performance.now() - opened;
    await app.click(".top-toolbar .btn-show-deps");
    await sleep(3000);
    const pss = pssMb(descendants(driver.process.pid));
    await app.closeWindow();
    await until("the exit", () => recorder.status(), 20000);
    await app.end();
    return { pss, shown };
  } finally {
    await driver.stop();
    home.remove();
  }
}

const x = await startXvfb();
process.env.DISPLAY = x.display;
let failed = false;
const report = (name, value, unit, budget) => {
  const over = budget !== undefined && value > budget;
  failed ||= over;
  const ratio = budget !== undefined ? `  (budget ${budget} ${unit}, ${(value / budget).toFixed(2)}×)${over ? "  OVER" : ""}` : "";
  console.log(`${name.padEnd(44)} ${value.toFixed(1).padStart(8)} ${unit}${ratio}`);
};
try {
  const home = makeHome();
  home.env.DISPLAY = x.display;
  const first = await coldStart(x, home, false);
  report("first start ever → login screen painted", first.login, "ms");
  report("first start ever → \"Sidecar 已就绪\"", first.ready, "ms");
  const runs = [];
  for (let i = 0; i < RUNS; i++) runs.push(await coldStart(x, home, i === 0));
  home.remove();
  console.log(`later starts: ${RUNS}; login ms ${runs.map((r) => r.login.toFixed(0)).join(" ")}; ready ms ${runs.map((r) => r.ready.toFixed(0)).join(" ")}`);
  report("cold start → login screen painted (median)", median(runs.map((r) => r.login)), "ms", BUDGET.login);
  report("start → \"Sidecar 已就绪\" (median)", median(runs.map((r) => r.ready)), "ms", BUDGET.ready);
  report("PSS of all processes, idle at login", runs[0].idle, "MB");
  console.log(`  by process (MB): ${pssParts[0]}`);
  const large = await largeProject(x);
  report("2,000-task workspace shown", large.shown, "ms");
  report("PSS of all processes, 2,000 tasks open", large.pss, "MB", BUDGET.pss);
  console.log(`  by process (MB): ${pssParts.at(-1)}`);
  console.log(`load average: ${os.loadavg().map((l) => l.toFixed(2)).join(" ")} on ${os.cpus().length} cores`);
} finally {
  x.stop();
}
process.exit(failed ? 1 : 0);
