#!/usr/bin/env node
// What the change journal costs, on the real service: a single-task edit,
// a 1,000-task import, and undoing a 10,000-task cascade of automatic
// scheduling. With REFERENCE_SIDECAR naming a build without the journal (the
// previous build), the same requests run against it in the same run and the
// ratios are printed; budgets: +15 % on the edit and the import, undo 500 ms.
//
// Besides the wall time of each request (which a busy machine stretches),
// the service's own CPU time of each request is read from /proc and the
// medians compared: the budgets are judged on them.
//
// With JOURNAL_CALLGRIND=1 (and a reference) it counts instead the
// instructions each request runs, under valgrind's callgrind: slower, but
// the same figure on a busy machine as on a quiet one.
//
// Usage: [SIDECAR=...] [REFERENCE_SIDECAR=...] [JOURNAL_ROUNDS=9] [JOURNAL_CALLGRIND=1]
//        node bench/journal_bench.mjs [edits per round]
import { execSync, spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const SIDECAR = process.env.SIDECAR ?? path.resolve(here, "../build/service/gantt-sidecar");
const REFERENCE = process.env.REFERENCE_SIDECAR;
const EDITS = Number(process.argv[2] ?? 50);
const ROUNDS = Number(process.env.JOURNAL_ROUNDS ?? 9);
const TICK_MS = 1000 / Number(execSync("getconf CLK_TCK").toString().trim());

// CPU time of every thread of the process so far, in ms: the scheduler's
// nanosecond count where the kernel keeps one, else user and system ticks.
function cpu_ms(pid) {
  try {
    let ns = 0;
    for (const thread of readdirSync(`/proc/${pid}/task`)) {
      ns += Number(readFileSync(`/proc/${pid}/task/${thread}/schedstat`, "utf8").split(" ")[0]);
    }
    return ns / 1e6;
  } catch {
    const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
    return (Number(fields[11]) + Number(fields[12])) * TICK_MS;
  }
}

// `wrapper`: a command the service runs under (valgrind and its options).
async function start(program, wrapper = []) {
  const dir = mkdtempSync(path.join(tmpdir(), "journal-bench-"));
  const args = ["--port", "0", "--data-dir", dir, "--no-heartbeat-exit"];
  const child = spawn(
    wrapper[0] ?? program,
    [...wrapper.slice(1), ...(wrapper.length ? [program] : []), ...args],
    {
      stdio: ["ignore", "pipe", wrapper.length ? "ignore" : "inherit"],
    },
  );
  const line = await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once("line", resolve);
    child.once("exit", () => reject(new Error(`${program} ended before listening`)));
  });
  const base = `http://127.0.0.1:${line.slice(line.lastIndexOf(":") + 1)}/api`;
  const login = await fetch(`${base}/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ username: "admin", password: "tulip586" }),
  });
  const { token } = await login.json();
  const call = async (method, url, body) => {
    const reply = await fetch(base + url, {
      method,
      headers: {
        Authorization: `Bearer ${token}`,
        ...(body instanceof FormData ? {} : { "Content-Type": "application/json" }),
      },
      body: body === undefined ? undefined : body instanceof FormData ? body : JSON.stringify(body),
    });
    const text = await reply.text();
    if (!reply.ok) throw new Error(`${method} ${url}: ${reply.status} ${text}`);
    return text ? JSON.parse(text) : null;
  };
  return {
    call,
    cpu: () => cpu_ms(child.pid),
    async stop() {
      const ended = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      await ended;
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function timed(action) {
  const t0 = performance.now();
  await action();
  return performance.now() - t0;
}

function csv(count) {
  const rows = ["序号,任务名称,开始日期,结束日期"];
  for (let i = 1; i <= count; i++) rows.push(`${i},导入任务 ${i},2025-01-01,2025-01-05`);
  return rows.join("\n");
}

// A project with one task to edit; each round edits it `EDITS` times and
// imports 1,000 tasks into a new project, and answers the medians.
async function prepare(service, { edits: count = EDITS } = {}) {
  const project = await service.call("POST", "/projects", { name: "日志" });
  const task = await service.call("POST", "/tasks", {
    project_id: project.id,
    name: "编辑",
    start_date: "2025-01-01",
    end_date: "2025-01-02",
  });
  // Each request's own CPU time, read before and after it: a median of
  // those is not swayed by what else the machine does between requests.
  const measured = async (action) => {
    const cpu0 = service.cpu();
    const wall = await timed(action);
    return { wall, cpu: service.cpu() - cpu0 };
  };
  return async (round, with_import = true) => {
    const edits = [];
    for (let i = 0; i < count; i++) {
      edits.push(
        await measured(() =>
          service.call("PUT", `/tasks/${task.id}`, { progress: (round + i) % 100 }),
        ),
      );
    }
    if (!with_import) return { edits, imported: null };
    const target = await service.call("POST", "/projects", { name: `导入 ${round}` });
    const form = new FormData();
    form.append("file", new Blob([csv(1000)]), "tasks.csv");
    const imported = await measured(() =>
      service.call("POST", `/import/tasks?project_id=${target.id}`, form),
    );
    return { edits, imported };
  };
}

// A chain of 10,000 tasks under automatic scheduling; moving the first moves
// every other one, and undo puts all of them back.
async function cascade(service) {
  const project = await service.call("POST", "/projects", { name: "连锁" });
  const rows = ["序号,任务名称,开始日期,结束日期,前置任务"];
  for (let i = 1; i <= 10_000; i++) {
    rows.push(`${i},环节 ${i},2025-01-01,2025-01-01,${i > 1 ? i - 1 : ""}`);
  }
  const form = new FormData();
  form.append("file", new Blob([rows.join("\n")]), "chain.csv");
  await service.call("POST", `/import/tasks?project_id=${project.id}`, form);
  await service.call("PUT", `/projects/${project.id}/scheduling`, {
    auto_schedule: true,
  });
  const tasks = await service.call("GET", `/tasks?project_id=${project.id}`);
  const first = tasks[0];
  let moved = 0;
  const drag = await timed(async () => {
    const answer = await service.call("PUT", `/tasks/${first.id}`, {
      start_date: "2025-02-03",
      end_date: "2025-02-03",
    });
    moved = answer.rescheduled.length;
  });
  const undo = await timed(() => service.call("POST", `/projects/${project.id}/undo`));
  const redo = await timed(() => service.call("POST", `/projects/${project.id}/redo`));
  return { moved, drag, undo, redo };
}

// Instructions the service runs per request, counted by callgrind: the
// difference between a run of `many` requests and one of `few`, so that
// start-up and login cancel out. Deterministic where timings on a busy
// machine are not; the kernel's share (writing and syncing the log) is not
// in it.
async function instructions(program, kind, few, many) {
  const counted = async (count) => {
    const out = path.join(mkdtempSync(path.join(tmpdir(), "journal-cg-")), "callgrind.out");
    const service = await start(program, [
      "valgrind",
      "--tool=callgrind",
      `--callgrind-out-file=${out}`,
    ]);
    const round = await prepare(service, { edits: kind === "edit" ? count : 0 });
    for (let i = 0; i < (kind === "import" ? count : 1); i++) await round(i, kind === "import");
    await service.stop();
    const text = readFileSync(out, "utf8");
    rmSync(path.dirname(out), { recursive: true, force: true });
    return Number((text.match(/^summary: (\d+)/m) ?? text.match(/^totals: (\d+)/m))[1]);
  };
  return ((await counted(many)) - (await counted(few))) / (many - few);
}

if (process.env.JOURNAL_CALLGRIND === "1") {
  if (!REFERENCE) throw new Error("JOURNAL_CALLGRIND needs REFERENCE_SIDECAR");
  const figures = {};
  for (const [kind, few, many] of [
    ["edit", 20, 220],
    ["import", 2, 8],
  ]) {
    const ours = await instructions(SIDECAR, kind, few, many);
    const theirs = await instructions(REFERENCE, kind, few, many);
    figures[kind] = ours / theirs;
    console.log(
      `${kind === "edit" ? "single-task PUT" : "1,000-task import"}: ${(ours / 1000).toFixed(1)}k` +
        ` instructions, reference ${(theirs / 1000).toFixed(1)}k: ×${(ours / theirs).toFixed(3)}`,
    );
  }
  process.exit(figures.edit > 1.15 || figures.import > 1.15 ? 1 : 0);
}

// Ours and the reference take turns round by round, so that a busy
// machine weighs on both alike.
const ours = await start(SIDECAR);
const reference = REFERENCE ? await start(REFERENCE) : null;
let status = 0;
try {
  const ours_round = await prepare(ours);
  const reference_round = reference ? await prepare(reference) : null;
  const mine = { edit: [], import: [], edit_cpu: [], import_cpu: [] };
  const theirs = { edit: [], import: [], edit_cpu: [], import_cpu: [] };
  const add = (to, one) => {
    for (const edit of one.edits) {
      to.edit.push(edit.wall);
      to.edit_cpu.push(edit.cpu);
    }
    to.import.push(one.imported.wall);
    to.import_cpu.push(one.imported.cpu);
  };
  for (let round = 0; round < ROUNDS; round++) {
    add(mine, await ours_round(round));
    if (reference_round) add(theirs, await reference_round(round));
  }
  const edit = median(mine.edit);
  const imported = median(mine.import);
  const per_edit = (side) => median(side.edit_cpu);
  const per_import = (side) => median(side.import_cpu);
  console.log(
    `single-task PUT median ${edit.toFixed(2)} ms, service CPU ${per_edit(mine).toFixed(3)} ms` +
      ` (${ROUNDS} rounds of ${EDITS})`,
  );
  console.log(
    `1,000-task import median ${imported.toFixed(1)} ms, service CPU ${per_import(mine).toFixed(1)} ms` +
      ` over ${ROUNDS}`,
  );
  if (reference) {
    const ref_edit = median(theirs.edit);
    const ref_import = median(theirs.import);
    console.log(
      `reference (${REFERENCE}): PUT ${ref_edit.toFixed(2)} ms, CPU ${per_edit(theirs).toFixed(3)} ms;` +
        ` import ${ref_import.toFixed(1)} ms, CPU ${per_import(theirs).toFixed(1)} ms`,
    );
    const edit_cost = per_edit(mine) / per_edit(theirs);
    const import_cost = per_import(mine) / per_import(theirs);
    console.log(
      `journal cost, wall: PUT ×${(edit / ref_edit).toFixed(3)}, import ×${(imported / ref_import).toFixed(3)}`,
    );
    console.log(
      `journal cost, service CPU: PUT ×${edit_cost.toFixed(3)}, import ×${import_cost.toFixed(3)}` +
        " (budget ×1.15 each)",
    );
    if (edit_cost > 1.15 || import_cost > 1.15) status = 1;
  }
  const chain = await cascade(ours);
  console.log(
    `cascade of ${chain.moved} moved: drag ${chain.drag.toFixed(0)} ms, undo ${chain.undo.toFixed(0)} ms` +
      ` (budget 500), redo ${chain.redo.toFixed(0)} ms`,
  );
  if (chain.undo > 500) status = 1;
} finally {
  await ours.stop();
  await reference?.stop();
}
process.exit(status);
