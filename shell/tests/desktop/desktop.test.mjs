// The real lumora-gantt under Xvfb, as users meet it. Run through run_desktop_test.sh,
// which gives each run its own X server and network namespace (the service's port is
// fixed). LUMORA_SHELL names the executable; LUMORA_SIDECAR the real service, when
// built (otherwise a fake stands in).

import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import {
  descendants,
  findWindow,
  isGone,
  launch,
  makeLayout,
  realSidecarAvailable,
  screenSize,
  shellMessages,
  sleep,
  until,
} from "./harness.mjs";
import { WebDriver } from "./webdriver.mjs";

const serviceKind = () => (realSidecarAvailable() ? "real" : "fake");

// Asks the shell to close the way the system does and checks that it leaves nothing.
async function closeWithSigterm(run, extraPids = []) {
  const tree = [run.pid, ...descendants(run.pid), ...extraPids];
  run.proc.kill("SIGTERM");
  const { code, signal } = await run.exited;
  assert.equal(signal, null);
  assert.equal(code, 0);
  await until("every process of the tree to end", () => tree.every(isGone), 10000);
}

function grandchildOf(layout) {
  const file = path.join(layout.sidecarDir, "grandchild.pid");
  return fs.existsSync(file) ? [Number(fs.readFileSync(file, "utf8"))] : [];
}

test("starts the service, shows the window, and ends the whole tree on SIGTERM", { timeout: 60000 }, async () => {
  const layout = makeLayout(serviceKind());
  try {
    const run = launch(layout);
    await run.line("Sidecar 已就绪");

    const messages = shellMessages(layout);
    const started = messages.findIndex((m) => /^\[INFO\] Sidecar 已启动 \(PID: \d+\)$/.test(m));
    assert.deepEqual(messages.slice(0, 2), [
      `[INFO] Sidecar 目录: ${layout.sidecarDir}`,
      `[INFO] 启动打包 Sidecar: ${layout.sidecarDir}/gantt-sidecar`,
    ]);
    assert.equal(started, 2);
    assert.equal(messages[3], "[INFO] Sidecar 已就绪");
    const servicePid = Number(/PID: (\d+)/.exec(messages[started])[1]);
    assert.ok(descendants(run.pid).includes(servicePid));
    assert.ok(fs.existsSync(layout.dataDir), "the data folder is created");

    const window = await until("the main window", () => findWindow(), 10000);
    const screen = screenSize();
    assert.deepEqual(
      { width: window.width, height: window.height, mapped: window.mapped },
      { width: 1400, height: 900, mapped: true },
    );
    assert.deepEqual([window.minWidth, window.minHeight], [1024, 680]);
    assert.ok(Math.abs(window.x - (screen.width - 1400) / 2) <= 1, `centred: x ${window.x}`);
    assert.ok(Math.abs(window.y - (screen.height - 900) / 2) <= 1, `centred: y ${window.y}`);

    await closeWithSigterm(run, grandchildOf(layout));
    assert.deepEqual(shellMessages(layout).slice(-2), [
      "[INFO] 窗口关闭，清理进程...",
      `[INFO] 已清理 PID: ${servicePid}`,
    ]);
    // Every line reaches standard output twice.
    assert.equal(run.lines.filter((l) => l.text.endsWith("[app_lib][INFO] Sidecar 已就绪")).length, 2);
  } finally {
    layout.remove();
  }
});

test("a SIGKILLed shell leaves no process behind", { timeout: 60000 }, async () => {
  const layout = makeLayout(serviceKind());
  try {
    const run = launch(layout);
    await run.line("Sidecar 已就绪");
    await until("the service's descendants", () => serviceKind() === "real" || grandchildOf(layout).length, 10000);
    const tree = [...descendants(run.pid), ...grandchildOf(layout)];
    assert.ok(tree.length > 0);
    run.proc.kill("SIGKILL");
    assert.equal((await run.exited).signal, "SIGKILL");
    await until("every process the shell started to end", () => tree.every(isGone), 10000);
  } finally {
    layout.remove();
  }
});

test("when another program holds the port, readiness fails once the own service has exited", { timeout: 60000 }, async () => {
  const layout = makeLayout(serviceKind());
  const stranger = http.createServer((_, res) => res.writeHead(200).end("{}"));
  await new Promise((resolve) => stranger.listen(8010, "127.0.0.1", resolve));
  let run;
  try {
    run = launch(layout);
    const failed = await run.line("Sidecar 启动失败: ");
    assert.match(failed.text, /\[app_lib\]\[ERROR\] Sidecar 启动失败: 服务进程已退出 \((退出码|信号) \d+\)$/);
    assert.ok(!run.lines.some((l) => l.text.includes("Sidecar 已就绪")));
    await closeWithSigterm(run);
  } finally {
    if (run?.proc.exitCode === null) run.proc.kill("SIGKILL");
    stranger.closeAllConnections();
    await new Promise((resolve) => stranger.close(resolve));
    layout.remove();
  }
});

test("a service that cannot be started is only logged; closing runs no cleanup", { timeout: 60000 }, async () => {
  const layout = makeLayout("folder");
  try {
    const run = launch(layout);
    const failed = await run.line("Sidecar 启动失败: ");
    assert.match(failed.text, /\[app_lib\]\[ERROR\] Sidecar 启动失败: 启动失败: \S/);
    const window = await until("the main window", () => findWindow(), 10000);
    assert.equal(window.mapped, true);

    await closeWithSigterm(run);
    const messages = shellMessages(layout);
    assert.equal(messages.at(-1), "[INFO] 窗口关闭，清理进程...");
    assert.ok(!messages.some((m) => m.includes("已清理 PID")));
  } finally {
    layout.remove();
  }
});

test("a service that never answers times out after 15 s and the window stays open", { timeout: 60000 }, async () => {
  const layout = makeLayout("fake");
  try {
    const run = launch(layout, { FAKE_SIDECAR_MODE: "hang" });
    const started = await run.line("Sidecar 已启动 (PID: ");
    const timedOut = await run.line("Sidecar 超时", 25000);
    const waited = timedOut.ms - started.ms;
    assert.ok(waited >= 14500 && waited <= 16500, `waited ${Math.round(waited)} ms`);
    assert.match(timedOut.text, /\[app_lib\]\[ERROR\] Sidecar 超时$/);

    await sleep(300);
    assert.equal(findWindow()?.mapped, true);
    assert.equal(run.proc.exitCode, null);
    await closeWithSigterm(run);
    assert.match(shellMessages(layout).at(-1), /^\[INFO\] 已清理 PID: \d+$/);
  } finally {
    layout.remove();
  }
});

test("WebDriver: the page, the command channel and local storage across a restart", { timeout: 120000 }, async () => {
  const layout = makeLayout(serviceKind());
  const driver = await WebDriver.start(4444, layout.env);
  try {
    const first = await driver.newSession(layout.exe);
    await first.navigate("app://localhost/");
    assert.match(await first.url(), /^app:\/\/localhost\//);
    await until("the page to load", async () => (await first.execute("return document.readyState;")) === "complete", 10000);

    assert.deepEqual(await first.invoke("app_version"), { value: "3.3.0", keys: null });
    const platform = await first.invoke("get_platform_info");
    const info = platform.value;
    const memTotalKb = Number(/MemTotal:\s+(\d+)/.exec(fs.readFileSync("/proc/meminfo", "utf8"))[1]);
    assert.deepEqual(platform.keys, ["arch", "os", "total_memory_mb"]);
    assert.equal(info.os, "linux");
    assert.equal(info.total_memory_mb, Math.floor(memTotalKb / 1024));
    assert.deepEqual(await first.invoke("get_sidecar_status"), {
      value: { running: true, port: 8010, version: "3.0.0" },
      keys: ["running", "port", "version"],
    });
    // The page reaches the service across origins, as the interface does.
    const health = await driver.call("POST", `${first.path}/execute/async`, {
      script:
        "const done = arguments[arguments.length - 1];" +
        "fetch('http://127.0.0.1:8010/api/health').then((r) => done(r.status), (e) => done(String(e)));",
      args: [],
    });
    assert.equal(health, 200);
    const rejected = await first.invoke("open_shell");
    assert.ok(rejected.error, "an unknown command is rejected");

    // Stopping twice: the second call finds nothing to stop and answers the same.
    assert.deepEqual(await first.invoke("stop_sidecar"), { value: "已停止", keys: null });
    assert.deepEqual(await first.invoke("stop_sidecar"), { value: "已停止", keys: null });
    assert.equal((await first.invoke("get_sidecar_status")).value.running, false);

    await first.execute("localStorage.setItem('gantt_zoom_day', '42');");
    const tree = descendants(driver.process.pid);
    await first.closeWindow();
    await first.end();
    await until("the first run's close", () => shellMessages(layout).includes("[INFO] 窗口关闭，清理进程..."), 10000);
    await until("every process of the first run to end", () => tree.every(isGone), 10000);

    const second = await driver.newSession(layout.exe);
    await second.navigate("app://localhost/tasks/");
    assert.equal(await second.execute("return localStorage.getItem('gantt_zoom_day');"), "42");
    const secondTree = descendants(driver.process.pid);
    await second.closeWindow();
    await second.end();
    await until("every process of the second run to end", () => secondTree.every(isGone), 10000);
    const closes = () => shellMessages(layout).filter((m) => m === "[INFO] 窗口关闭，清理进程...").length;
    await until("the second run's close", () => closes() === 2, 10000);
  } finally {
    await driver.stop();
    layout.remove();
  }
});

test("WebDriver: a service killed later is logged, reaped and reported", { timeout: 90000 }, async () => {
  const layout = makeLayout(serviceKind());
  const driver = await WebDriver.start(4446, layout.env);
  try {
    const session = await driver.newSession(layout.exe);
    await session.navigate("app://localhost/");
    const started = await until("the start", () => shellMessages(layout).find((m) => m.includes("Sidecar 已启动")), 10000);
    const servicePid = Number(/PID: (\d+)/.exec(started)[1]);
    await until("readiness", () => shellMessages(layout).includes("[INFO] Sidecar 已就绪"), 20000);
    assert.equal((await session.invoke("get_sidecar_status")).value.running, true);

    process.kill(servicePid, "SIGKILL");
    await until("the log line", () => shellMessages(layout).includes(`[ERROR] Sidecar 已退出 (PID: ${servicePid}, 信号 9)`), 10000);
    assert.deepEqual((await session.invoke("get_sidecar_status")).value, { running: false, port: 8010, version: "3.0.0" });
    assert.ok(!fs.existsSync(`/proc/${servicePid}`), "the service is reaped, not left a zombie");

    const tree = descendants(driver.process.pid);
    await session.closeWindow();
    await session.end();
    await until("every process of the run to end", () => tree.every(isGone), 10000);
  } finally {
    await driver.stop();
    layout.remove();
  }
});

test("WebDriver: a service that exits at once reports running false", { timeout: 90000 }, async () => {
  const layout = makeLayout("fake");
  const driver = await WebDriver.start(4445, { ...layout.env, FAKE_SIDECAR_MODE: "exit" });
  try {
    const session = await driver.newSession(layout.exe);
    await session.navigate("app://localhost/");
    assert.deepEqual((await session.invoke("get_sidecar_status")).value, {
      running: false,
      port: 8010,
      version: "3.0.0",
    });
    const tree = descendants(driver.process.pid);
    await session.closeWindow();
    await session.end();
    await until("the close", () => shellMessages(layout).some((m) => m.startsWith("[INFO] 已清理 PID: ")), 10000);
    await until("every process of the run to end", () => tree.every(isGone), 10000);
  } finally {
    await driver.stop();
    layout.remove();
  }
});

test("a log folder that cannot be created ends the shell before any window", { timeout: 30000 }, async () => {
  const layout = makeLayout("fake");
  try {
    // A file where the state folder should be.
    fs.writeFileSync(path.join(layout.root, "blocker"), "");
    const run = launch(layout, { XDG_STATE_HOME: path.join(layout.root, "blocker") });
    let stderr = "";
    run.proc.stderr.on("data", (chunk) => (stderr += chunk));
    const { code } = await run.exited;
    assert.notEqual(code, 0);
    assert.match(stderr, /无法启动/);
    assert.equal(findWindow(), null);
    assert.ok(!fs.existsSync(path.join(layout.sidecarDir, "args.txt")), "no service was started");
  } finally {
    layout.remove();
  }
});
