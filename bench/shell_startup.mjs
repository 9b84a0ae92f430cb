// Desktop shell start-up under Xvfb: launch to the main window's first paint, launch to
// "Sidecar 已就绪", and the summed PSS of the shell, WebKit's processes and the service
// once idle. Run through shell_startup.sh (private X server and network namespace).
//
// LUMORA_SHELL: the executable; LUMORA_SIDECAR: the real service (a fake otherwise).

import fs from "node:fs";
import {
  descendants,
  launch,
  makeLayout,
  realSidecarAvailable,
  sleep,
} from "../shell/tests/desktop/harness.mjs";

const RUNS = Number(process.env.RUNS ?? 7);
const PAINT_BUDGET_MS = 600;
const READY_BUDGET_MS = 300;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function pssKb(pid) {
  try {
    return Number(/^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))[1]);
  } catch {
    return 0;
  }
}

function commandOf(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "?";
  }
}

async function closeRun(run) {
  run.proc.kill("SIGTERM");
  await run.exited;
}

const kind = realSidecarAvailable() ? "real" : "fake";
const layout = makeLayout(kind);
const paints = [];
const readies = [];
const spawnToReady = [];
const cpuToPaint = [];

// CPU time the shell process has used so far, in ms: the share of start-up that does
// not depend on how busy the machine is.
function cpuMs(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return (Number(fields[11]) + Number(fields[12])) * 10;
}
let memory = null;
try {
  // The first run fills the caches (shaders, web-view store) and is not counted.
  for (let i = 0; i <= RUNS; i++) {
    const run = launch(layout);
    const painted = await run.line("main window painted", 20000);
    const cpu = cpuMs(run.pid);
    const started = await run.line("Sidecar 已启动", 20000);
    const ready = await run.line("Sidecar 已就绪", 20000);
    if (i > 0) {
      paints.push(painted.ms);
      readies.push(ready.ms);
      spawnToReady.push(ready.ms - started.ms);
      cpuToPaint.push(cpu);
    }
    if (i === RUNS) {
      await sleep(3000);  // idle: the page has loaded and settled
      const processes = [run.pid, ...descendants(run.pid)];
      memory = processes.map((pid) => ({ pid, name: commandOf(pid), pss: pssKb(pid) }));
    }
    await closeRun(run);
  }
} finally {
  layout.remove();
}

const paint = median(paints);
const ready = median(readies);
console.log(`shell start-up (${RUNS} runs, ${kind} service, Xvfb, load average ${fs.readFileSync("/proc/loadavg", "utf8").split(" ")[0]})`);
console.log(`  launch -> window painted   median ${paint.toFixed(0)} ms  (budget ${PAINT_BUDGET_MS} ms, ratio ${(paint / PAINT_BUDGET_MS).toFixed(2)})`);
console.log(`  launch -> Sidecar 已就绪    median ${ready.toFixed(0)} ms  (budget ${READY_BUDGET_MS} ms, ratio ${(ready / READY_BUDGET_MS).toFixed(2)})`);
console.log(`  service started -> 已就绪     median ${median(spawnToReady).toFixed(0)} ms  (the supervisor's share of the above)`);
console.log(`  shell CPU time until painted median ${median(cpuToPaint).toFixed(0)} ms`);
console.log(`  runs: paint ${paints.map((v) => v.toFixed(0)).join(" ")} | ready ${readies.map((v) => v.toFixed(0)).join(" ")}`);
const total = memory.reduce((sum, p) => sum + p.pss, 0);
console.log(`  idle PSS total ${(total / 1024).toFixed(1)} MiB:`);
for (const p of memory) console.log(`    ${p.name.padEnd(20)} ${(p.pss / 1024).toFixed(1)} MiB`);
process.exitCode = paint <= PAINT_BUDGET_MS && ready <= READY_BUDGET_MS ? 0 : 1;
