// Builds a throwaway install of the shell (executable plus a service in sidecar/),
// runs it with a private HOME and XDG folders, and watches it from outside: its
// standard output, its log file, its process tree and its window on the X server.
// The caller provides the X server ($DISPLAY) and a private network namespace.

import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const WINDOW_TITLE = "澜序智能 · 项目管理甘特图 Pro";

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function until(what, check, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// sidecar: "real" (LUMORA_SIDECAR), "fake" (fake_sidecar.py) or "folder" (a folder
// named like the service, which cannot be started).
export function makeLayout(sidecar) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "lumora-desktop-"));
  const app = path.join(root, "app");
  const home = path.join(root, "home");
  fs.mkdirSync(path.join(app, "sidecar"), { recursive: true });
  fs.mkdirSync(home);
  const exe = path.join(app, "lumora-gantt");
  fs.copyFileSync(process.env.LUMORA_SHELL, exe);
  fs.chmodSync(exe, 0o755);
  const service = path.join(app, "sidecar", "gantt-sidecar");
  if (sidecar === "folder") {
    fs.mkdirSync(service);
  } else {
    const source = sidecar === "real" ? process.env.LUMORA_SIDECAR : path.join(here, "fake_sidecar.py");
    fs.copyFileSync(source, service);
    fs.chmodSync(service, 0o755);
  }
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: path.join(home, "data"),
    XDG_STATE_HOME: path.join(home, "state"),
    XDG_CACHE_HOME: path.join(home, "cache"),
    XDG_CONFIG_HOME: path.join(home, "config"),
  };
  return {
    root,
    app,
    exe,
    env,
    sidecarDir: path.join(app, "sidecar"),
    logFile: path.join(home, "state", "com.lumora.gantt", "logs", "LumoraGantt.log"),
    dataDir: path.join(home, "data", "com.lumora.gantt"),
    remove: () => fs.rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }),
  };
}

export const realSidecarAvailable = () =>
  Boolean(process.env.LUMORA_SIDECAR && fs.existsSync(process.env.LUMORA_SIDECAR));

export function launch(layout, extraEnv = {}) {
  const started = performance.now();
  const proc = spawn(layout.exe, [], {
    cwd: layout.root,
    env: { ...layout.env, ...extraEnv },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const lines = [];
  let buffer = "";
  proc.stdout.setEncoding("utf8");
  proc.stdout.on("data", (chunk) => {
    buffer += chunk;
    let at;
    while ((at = buffer.indexOf("\n")) >= 0) {
      lines.push({ text: buffer.slice(0, at), ms: performance.now() - started });
      buffer = buffer.slice(at + 1);
    }
  });
  proc.stderr.on("data", () => {});
  const exited = new Promise((resolve) => proc.on("exit", (code, signal) => resolve({ code, signal })));
  return {
    proc,
    pid: proc.pid,
    lines,
    exited,
    // The first stdout line containing `text`, with its arrival time since launch.
    line: (text, timeoutMs = 20000) =>
      until(`"${text}" on standard output`, () => lines.find((l) => l.text.includes(text)), timeoutMs),
  };
}

export function readLog(layout) {
  return fs.existsSync(layout.logFile) ? fs.readFileSync(layout.logFile, "utf8").split("\n").filter(Boolean) : [];
}

// The shell's own records ("app_lib") with the time stamp and target removed.
export function shellMessages(layout) {
  return readLog(layout)
    .filter((l) => l.includes("[app_lib]"))
    .map((l) => l.replace(/^\[[^\]]*\]\[[^\]]*\]\[app_lib\]/, ""));
}

function parentOf(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
  } catch {
    return -1;
  }
}

export function descendants(root) {
  const byParent = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const ppid = parentOf(name);
    if (!byParent.has(ppid)) byParent.set(ppid, []);
    byParent.get(ppid).push(Number(name));
  }
  const found = [];
  const pending = [root];
  while (pending.length) {
    for (const child of byParent.get(pending.pop()) ?? []) {
      found.push(child);
      pending.push(child);
    }
  }
  return found;
}

// Gone, or a zombie that only waits to be reaped.
export function isGone(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3) === "Z";
  } catch {
    return true;
  }
}

// The main window's inner geometry, or null when no such window is mapped.
export function findWindow() {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
  const line = tree.split("\n").find((l) => l.includes(`"${WINDOW_TITLE}"`));
  const match = line && /(\d+)x(\d+)\+(-?\d+)\+(-?\d+)/.exec(line);
  if (!match) return null;
  const id = line.trim().split(/\s+/)[0];
  const info = execFileSync("xwininfo", ["-id", id], { encoding: "utf8" });
  const hints = execFileSync("xprop", ["-id", id, "WM_NORMAL_HINTS"], { encoding: "utf8" });
  const minimum = /minimum size: (\d+) by (\d+)/.exec(hints);
  return {
    minWidth: minimum ? Number(minimum[1]) : null,
    minHeight: minimum ? Number(minimum[2]) : null,
    width: Number(/Width: (\d+)/.exec(info)[1]),
    height: Number(/Height: (\d+)/.exec(info)[1]),
    x: Number(/Absolute upper-left X:\s+(-?\d+)/.exec(info)[1]),
    y: Number(/Absolute upper-left Y:\s+(-?\d+)/.exec(info)[1]),
    mapped: /Map State: IsViewable/.test(info),
  };
}

export function screenSize() {
  const info = execFileSync("xwininfo", ["-root"], { encoding: "utf8" });
  return { width: Number(/Width: (\d+)/.exec(info)[1]), height: Number(/Height: (\d+)/.exec(info)[1]) };
}
