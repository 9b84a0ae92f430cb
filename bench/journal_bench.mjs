#!/usr/bin/env node
// What the change journal costs, on the real service: a single-task edit,
// a 1,000-task import, and undoing a 10,000-task cascade of automatic
// scheduling. With REFERENCE_SIDECAR naming a build without the journal (the
// previous build), the same requests run against it in the same run and the
// ratios are printed; budgets: +15 % on the edit and the import, undo 500 ms.
//
// Usage: [SIDECAR=...] [REFERENCE_SIDECAR=...] node bench/journal_bench.mjs [edits]
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const SIDECAR = process.env.SIDECAR ?? path.resolve(here, "../build/service/gantt-sidecar");
const REFERENCE = process.env.REFERENCE_SIDECAR;
const EDITS = Number(process.argv[2] ?? 400);
const IMPORTS = 7;

async function start(program) {
  const dir = mkdtempSync(path.join(tmpdir(), "journal-bench-"));
  const child = spawn(program, ["--port", "0", "--data-dir", dir, "--no-heartbeat-exit"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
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
    stop() {
      child.kill("SIGTERM");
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

async function measure(program) {
  const service = await start(program);
  try {
    const project = await service.call("POST", "/projects", { name: "日志" });
    const task = await service.call("POST", "/tasks", {
      project_id: project.id,
      name: "编辑",
      start_date: "2025-01-01",
      end_date: "2025-01-02",
    });
    const edits = [];
    for (let i = 0; i < EDITS; i++) {
      edits.push(
        await timed(() => service.call("PUT", `/tasks/${task.id}`, { progress: i % 100 })),
      );
    }
    const imports = [];
    for (let i = 0; i < IMPORTS; i++) {
      const target = await service.call("POST", "/projects", { name: `导入 ${i}` });
      const form = new FormData();
      form.append("file", new Blob([csv(1000)]), "tasks.csv");
      imports.push(await timed(() => service.call("POST", `/import/tasks?project_id=${target.id}`, form)));
    }
    return { service, edit: median(edits), import: median(imports) };
  } catch (error) {
    service.stop();
    throw error;
  }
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
  await service.call("PUT", `/projects/${project.id}/scheduling`, { auto_schedule: true });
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

const ours = await measure(SIDECAR);
let status = 0;
try {
  const chain = await cascade(ours.service);
  console.log(`single-task PUT median ${ours.edit.toFixed(2)} ms over ${EDITS}`);
  console.log(`1,000-task import median ${ours.import.toFixed(1)} ms over ${IMPORTS}`);
  console.log(
    `cascade of ${chain.moved} moved: drag ${chain.drag.toFixed(0)} ms, undo ${chain.undo.toFixed(0)} ms` +
      ` (budget 500), redo ${chain.redo.toFixed(0)} ms`,
  );
  if (chain.undo > 500) status = 1;
} finally {
  ours.service.stop();
}
if (REFERENCE) {
  const reference = await measure(REFERENCE);
  reference.service.stop();
  const edit = ours.edit / reference.edit;
  const imported = ours.import / reference.import;
  console.log(
    `reference (${REFERENCE}): PUT ${reference.edit.toFixed(2)} ms, import ${reference.import.toFixed(1)} ms`,
  );
  console.log(
    `journal cost: PUT ×${edit.toFixed(3)}, import ×${imported.toFixed(3)} (budget ×1.15 each)`,
  );
  if (edit > 1.15 || imported > 1.15) status = 1;
}
process.exit(status);
