// The Debian package as a user gets it: its metadata, its files unpacked into a
// scratch root, and the installed program started under X until its service is ready.
// With CI=true (and root) the package is also installed for real with dpkg -i.

import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { descendants, isGone, launch } from "../../shell/tests/desktop/harness.mjs";
import { makeHome, readLog, until } from "./app.mjs";

const deb = process.env.LUMORA_DEB;
const APP_DIR = "usr/lib/lumora-gantt";

const pngSize = (file) => {
  const head = fs.readFileSync(file).subarray(0, 24);
  assert.equal(head.toString("latin1", 1, 4), "PNG", `${file} is a PNG`);
  return [head.readUInt32BE(16), head.readUInt32BE(20)];
};

// Starts the installed program through its bin/ symlink, waits for the service and
// closes it the way the system asks a program to close.
async function startToReady(binary, appDir) {
  const home = makeHome();
  let run;
  try {
    run = launch({ exe: binary, root: home.root, env: home.env });
    const ready = await run.line("Sidecar 已就绪", 20000);
    assert.match(ready.text, /\[app_lib\]\[INFO\] Sidecar 已就绪$/);
    const log = readLog(home);
    assert.ok(log.some((l) => l.endsWith(`Sidecar 目录: ${path.join(appDir, "sidecar")}`)), "found its service beside it");
    assert.ok(log.some((l) => l.endsWith("[app_lib][INFO] Sidecar 已就绪")), "the log file holds the ready line");
    const tree = [run.pid, ...descendants(run.pid)];
    run.proc.kill("SIGTERM");
    assert.deepEqual(await run.exited, { code: 0, signal: null });
    await until("the installed app's processes to end", () => tree.every(isGone), 10000);
    return ready.ms;
  } finally {
    // After a failed check the app would keep the test process alive.
    if (run && !isGone(run.pid)) {
      for (const pid of [run.pid, ...descendants(run.pid)]) {
        try {
          process.kill(pid, "SIGKILL");
        } catch {
          // already ended
        }
      }
    }
    home.remove();
  }
}

test("the package depends on the runtime libraries, a CJK font and an emoji font", { skip: !deb && "no package" }, () => {
  const depends = execFileSync("dpkg-deb", ["-f", deb, "Depends"], { encoding: "utf8" });
  for (const lib of ["libgtk-3-0", "libwebkit2gtk-4.1-0", "libc6", "libstdc++6"]) {
    assert.match(depends, new RegExp(`\\b${lib.replace(/[.+]/g, "\\$&")}\\b`), `Depends: ${depends}`);
  }
  assert.match(depends, /fonts-noto-cjk/);
  assert.match(depends, /fonts-noto-color-emoji/);
  assert.match(depends, /fonts-droid-fallback/);
  assert.equal(execFileSync("dpkg-deb", ["-f", deb, "Package"], { encoding: "utf8" }).trim(), "lumora-gantt");
});

test("unpacked into a scratch root, the installed app starts to a ready service", { skip: !deb && "no package", timeout: 60000 }, async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "lumora-deb-"));
  try {
    execFileSync("dpkg", ["-x", deb, root]);
    const bin = path.join(root, "usr/bin/lumora-gantt");
    assert.equal(fs.readlinkSync(bin), "../lib/lumora-gantt/lumora-gantt");
    const appDir = path.join(root, APP_DIR);
    fs.accessSync(path.join(appDir, "lumora-gantt"), fs.constants.X_OK);
    fs.accessSync(path.join(appDir, "sidecar/gantt-sidecar"), fs.constants.X_OK);

    const icons = path.join(root, "usr/share/icons/hicolor");
    for (const size of [32, 128, 256]) {
      assert.deepEqual(pngSize(path.join(icons, `${size}x${size}/apps/lumora-gantt.png`)), [size, size]);
    }
    const entry = fs.readFileSync(path.join(root, "usr/share/applications/lumora-gantt.desktop"), "utf8");
    for (const line of ["Type=Application", "Name=澜序甘特图", "Exec=lumora-gantt", "Icon=lumora-gantt", "Terminal=false"]) {
      assert.ok(entry.split("\n").includes(line), `desktop entry has ${line}`);
    }

    await startToReady(bin, appDir);
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
});

test("installed with dpkg -i, the app on PATH starts to a ready service", {
  skip: (!deb && "no package") || (process.env.CI !== "true" && "only with CI=true") || (process.getuid() !== 0 && "needs root"),
  timeout: 120000,
}, async () => {
  execFileSync("dpkg", ["-i", deb], { stdio: "inherit" });
  try {
    await startToReady("/usr/bin/lumora-gantt", "/" + APP_DIR);
  } finally {
    execFileSync("dpkg", ["-r", "lumora-gantt"], { stdio: "inherit" });
  }
});
