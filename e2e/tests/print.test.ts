// Paged printing in Chromium against the real service: a 300-task plan over
// a year, set up in the page-setup dialog, printed to PDF through the print
// document's own @page rules; every task name is found as stored on the
// pages its row falls on.
import { execFile } from "node:child_process";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import {
  ARTIFACTS,
  api_call,
  api_token,
  count_prints,
  login,
  more_action,
  open_workspace,
  start_env,
  type Env,
} from "../support/env";

const run = promisify(execFile);

let env: Env;
let project: { id: number; name: string; color: string };
/** Task names in the order the workspace lists them. */
let names: string[] = [];

const DAY_MS = 86_400_000;
const JAN_1 = Date.UTC(2026, 0, 1);
const iso = (offset: number) =>
  new Date(JAN_1 + offset * DAY_MS).toISOString().slice(0, 10);
const STEMS = ["甘特图", "行动项", "页面改版", "接口联调"];
const STATUSES = ["not_started", "in_progress", "completed", "delayed"];

// 300 tasks over the year 2026: task i starts on day ⌊350 i / 300⌋ and lasts
// 3 to 25 days; every 50th is a milestone.
const TASKS = Array.from({ length: 300 }, (_, i) => {
  const start = Math.floor((i * 350) / 300);
  const milestone = i % 50 === 49;
  return {
    name: `${STEMS[i % 4]}-${String(i).padStart(3, "0")}`,
    start_date: iso(start),
    end_date: iso(milestone ? start : start + 2 + (i % 12) * 2),
    status: STATUSES[i % 4],
    progress: (i * 7) % 101,
    is_milestone: milestone,
  };
});

beforeAll(async () => {
  env = await start_env();
  const token = await api_token();
  project = (await api_call(token, "POST", "/projects", {
    name: "年度计划",
    description: "",
    color: "#6366f1",
  })) as typeof project;
  for (const t of TASKS) {
    await api_call(token, "POST", "/tasks", {
      ...t,
      notes: "",
      assignee_id: null,
      color: "#6366f1",
      dependencies: [],
      project_id: project.id,
    });
  }
  const listed = (await api_call(
    token,
    "GET",
    `/tasks?project_id=${project.id}`,
  )) as { name: string }[];
  names = listed.map((t) => t.name);
  await mkdir(ARTIFACTS, { recursive: true });
});
afterAll(async () => {
  await env?.stop();
});

async function tasks_page(): Promise<Page> {
  const context = await env.browser.newContext({
    viewport: { width: 1400, height: 900 },
  });
  await count_prints(context);
  const page = await context.newPage();
  await login(page);
  await open_workspace(page, project);
  await page.locator(".gantt-container .gantt-row").first().waitFor();
  return page;
}

// A3 landscape with 10 mm margins leaves 400 × 277 mm, 1511.8 × 1046.9 px.
// At the month scale's full size a day is 18 px beside the 180 px name
// column: 73 days a page. A row is 28 px under the 36 px header band, with
// 64 px kept for the page's title and legend: 33 rows a page.
const DAYS_PER_PAGE = 73;
const ROWS_PER_PAGE = 33;
// The chart range: 2 days before the first start to 5 after the last end.
const DAYS =
  Math.max(...TASKS.map((t) => Date.parse(t.end_date))) / DAY_MS +
  5 -
  (JAN_1 / DAY_MS - 2) +
  1;
const COLUMNS = Math.ceil(DAYS / DAYS_PER_PAGE);
const PAGE_ROWS = Math.ceil(TASKS.length / ROWS_PER_PAGE);

describe("paged printing", () => {
  it("prints a year of 300 tasks on the pages the setup promises, every name findable where its row is", async () => {
    expect([COLUMNS, PAGE_ROWS]).toEqual([6, 10]);
    const page = await tasks_page();
    await (await more_action(page, "🖨️ 打印")).click();
    const dialog = page.locator(".print-setup-dialog");
    await dialog.waitFor();
    await dialog.locator(".print-paper").click();
    await page
      .locator(".el-select-dropdown__item", { hasText: /^A3$/ })
      .click();
    await dialog
      .locator(".print-scale")
      .getByText("月", { exact: true })
      .click();
    await dialog.locator(".print-rows").getByText("全部任务").click();
    await dialog.locator(".print-scaling").getByText("固定比例").click();
    await expect
      .poll(() => dialog.locator(".print-preview-count").textContent())
      .toBe(`共 ${COLUMNS} × ${PAGE_ROWS} 页，另加 1 页总览`);
    await dialog.locator(".print-confirm").click();
    await expect
      .poll(() =>
        page.evaluate(() => (window as { __prints?: number }).__prints ?? 0),
      )
      .toBe(1);

    // Remembered for the project: the dialog opens with the same setup.
    await (await more_action(page, "🖨️ 打印")).click();
    await expect(
      dialog.locator(".print-paper").textContent(),
    ).resolves.toContain("A3");
    await expect(
      dialog.locator(".print-scale .el-radio.is-checked").textContent(),
    ).resolves.toContain("月");

    const html = await page
      .locator("#gantt-print-frame")
      .evaluate(
        (el) =>
          (el as HTMLIFrameElement).contentDocument!.documentElement.outerHTML,
      );
    const view = await page.context().newPage();
    await view.setContent(html.replace(/<script>[\s\S]*?<\/script>/, ""));
    const pdf = join(ARTIFACTS, "print-year.pdf");
    await writeFile(
      pdf,
      await view.pdf({ preferCSSPageSize: true, printBackground: false }),
    );

    const { stdout: info } = await run("pdfinfo", [pdf]);
    expect(Number(/Pages:\s+(\d+)/.exec(info)![1])).toBe(
      1 + COLUMNS * PAGE_ROWS,
    );
    // A3 landscape in points.
    const [, w, h] = /Page size:\s+([\d.]+) x ([\d.]+)/.exec(info)!;
    expect([Math.round(Number(w)), Math.round(Number(h))]).toEqual([1191, 842]);

    // Pages are separated by form feeds; the overview comes first.
    const { stdout } = await run("pdftotext", [pdf, "-"], {
      maxBuffer: 64 * 1024 * 1024,
    });
    const pages = stdout.split("\f");
    expect(stdout).not.toMatch(/[\u2e80-\u2fdf]/); // no look-alike radicals
    expect(names).toHaveLength(TASKS.length);
    for (const [row, name] of names.entries()) {
      const page_row = Math.floor(row / ROWS_PER_PAGE);
      for (let r = 0; r < PAGE_ROWS; r++) {
        for (let c = 0; c < COLUMNS; c++) {
          const text = pages[1 + r * COLUMNS + c]!;
          if (r === page_row)
            expect(text, `${name} on page row ${r}`).toContain(name);
          else
            expect(text.includes(name), `${name} on page row ${r}`).toBe(false);
        }
      }
    }
    expect(pages[1 + 2 * COLUMNS + 3]).toContain(
      `第 3 行 · 第 4 列 / 共 ${COLUMNS * PAGE_ROWS} 页`,
    );

    // Text stays text in embedded subsets of the print fonts.
    const { stdout: fonts } = await run("pdffonts", ["-l", "3", pdf]);
    const embedded = fonts
      .split("\n")
      .slice(2)
      .filter((line) => line.includes("TrueType"));
    expect(embedded.some((l) => /\+DroidSansFallback/.test(l))).toBe(true);
    for (const line of embedded)
      expect(line).toMatch(/^[A-Z]{6}\+\S+.*yes\s+yes\s+yes/);

    // A page rendered: coloured bars on it, whatever the background setting.
    await run("pdftoppm", [
      "-r",
      "50",
      "-png",
      "-f",
      "2",
      "-singlefile",
      pdf,
      join(ARTIFACTS, "print-year-page2"),
    ]);
    const png = await readFile(join(ARTIFACTS, "print-year-page2.png"));
    const blue = await page.evaluate(async (data) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext("2d")!;
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, image.width, image.height).data;
      let count = 0;
      // #3b82f6, the colour of a task in progress.
      for (let i = 0; i < pixels.length; i += 4) {
        const near = (k: number, v: number) =>
          Math.abs(pixels[i + k]! - v) <= 10;
        if (near(0, 0x3b) && near(1, 0x82) && near(2, 0xf6)) count++;
      }
      return count;
    }, png.toString("base64"));
    expect(blue).toBeGreaterThan(500);
    await page.context().close();
  });
});
