// Paged printing: a 2,000-task plan over a year on A3 landscape, fit to 4
// pages wide, in Chromium against the real service. Timed: composing the
// print document (from "打印" in the page setup until the frame's print call)
// and writing it to a PDF through its @page rules; the PDF's size and pages.
// Budget: the PDF within 5 s and at most 10 MB. Reference in the same run:
// the one-page PDF export of the same chart ("📄 导出 PDF"). Asserts nothing.
import { cpus, loadavg } from "node:os";
import {
  api_call,
  api_token,
  count_prints,
  login,
  open_workspace,
  start_env,
  type Env,
} from "../e2e/support/env";

const TASKS = 2000;
const RUNS = 3;
const BUDGET_MS = 5000;
const BUDGET_BYTES = 10 * 1024 * 1024;
const DAY_MS = 86_400_000;
const JAN_1 = Date.UTC(2026, 0, 1);
const iso = (offset: number) =>
  new Date(JAN_1 + offset * DAY_MS).toISOString().slice(0, 10);

let env: Env;

beforeAll(async () => {
  env = await start_env();
});
afterAll(async () => {
  await env?.stop();
});

async function seed(): Promise<{ id: number; name: string; color: string }> {
  const token = await api_token();
  const project = (await api_call(token, "POST", "/projects", {
    name: "打印基准",
    description: "",
    color: "#6366f1",
  })) as { id: number; name: string; color: string };
  const statuses = ["not_started", "in_progress", "completed", "delayed"];
  for (let i = 0; i < TASKS; i++) {
    const start = Math.floor((i * 350) / TASKS);
    await api_call(token, "POST", "/tasks", {
      name: `甘特任务 ${i + 1} 行页`,
      start_date: iso(start),
      end_date: iso(start + 2 + (i % 14)),
      progress: (i * 7) % 101,
      status: statuses[i % 4],
      notes: "",
      is_milestone: i % 40 === 0,
      assignee_id: null,
      color: "#6366f1",
      dependencies: [],
      project_id: project.id,
    });
  }
  return project;
}

const median = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

it(`paged PDF of a ${TASKS}-task year on A3 landscape, 4 pages wide`, async () => {
  const project = await seed();
  const context = await env.browser.newContext({
    viewport: { width: 1600, height: 1000 },
    acceptDownloads: true,
  });
  await count_prints(context);
  const page = await context.newPage();
  await login(page);
  await open_workspace(page, project, {
    [`gantt_print_setup_${project.id}`]: JSON.stringify({
      paper: "A3",
      orientation: "landscape",
      rows: "all",
      scaling: "fit",
      pages_wide: 4,
    }),
  });
  await page
    .locator(".task-count", { hasText: `${TASKS} / ${TASKS}` })
    .waitFor({ timeout: 120_000 });
  await page.locator(".gantt-container .gantt-row").first().waitFor();

  const compose: number[] = [];
  const write: number[] = [];
  const reference: number[] = [];
  let bytes = 0;
  let pages = 0;
  for (let run = 0; run <= RUNS; run++) {
    await page.getByRole("button", { name: "🖨️ 打印" }).click();
    const dialog = page.locator(".print-setup-dialog");
    await dialog.locator(".print-preview-count").waitFor();
    const prints = await page.evaluate(
      () => (window as { __prints?: number }).__prints ?? 0,
    );
    let started = Date.now();
    await dialog.locator(".print-confirm").click();
    await page.waitForFunction(
      (n) => ((window as { __prints?: number }).__prints ?? 0) > n,
      prints,
      { timeout: 120_000, polling: 20 },
    );
    const composed = Date.now() - started - 500; // the document's own print delay
    const html = await page
      .locator("#gantt-print-frame")
      .evaluate(
        (el) =>
          (el as HTMLIFrameElement).contentDocument!.documentElement.outerHTML,
      );
    const view = await context.newPage();
    await view.setContent(html.replace(/<script>[\s\S]*?<\/script>/, ""));
    started = Date.now();
    const pdf = await view.pdf({ preferCSSPageSize: true });
    const written = Date.now() - started;
    await view.close();
    bytes = pdf.length;
    pages = (pdf.toString("latin1").match(/\/Type\s*\/Page\b/g) ?? []).length;

    await page.getByRole("button", { name: "📤 导出" }).click();
    const item = page.getByRole("menuitem", { name: "📄 导出 PDF" });
    await item.waitFor();
    const download = page.waitForEvent("download", { timeout: 120_000 });
    started = Date.now();
    await item.click();
    await download;
    const one_page = Date.now() - started;
    await page.locator(".el-message").first().waitFor({ state: "hidden" });
    if (run === 0) continue; // warm-up
    compose.push(composed);
    write.push(written);
    reference.push(one_page);
  }
  const total = median(compose) + median(write);
  console.log(
    `paged print of ${TASKS} tasks, A3 landscape, 4 pages wide: ${pages} pages, ` +
      `${(bytes / 1024 / 1024).toFixed(2)} MB (${((bytes / BUDGET_BYTES) * 100).toFixed(0)} % of 10 MB)`,
  );
  console.log(
    `  compose ${median(compose)} ms + PDF ${median(write)} ms = ${total} ms ` +
      `(${((total / BUDGET_MS) * 100).toFixed(0)} % of 5 s; ${(total / median(reference)).toFixed(2)} × ` +
      `the one-page PDF export's ${median(reference)} ms), runs ${compose.join(", ")} / ${write.join(", ")}`,
  );
  console.log(
    `  machine: ${cpus().length} cores, load ${loadavg()
      .map((l) => l.toFixed(1))
      .join(" ")}`,
  );
  await context.close();
});
