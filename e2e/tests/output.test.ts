// Chart output in Chromium against the real service: the PNG and PDF files,
// the print frame and the missing-chart warnings.
import { execFile } from "node:child_process";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Download, Page } from "playwright-core";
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
const PROJECT_NAME = "<b>x</b> 官网改版";

const day = (offset: number): string => {
  const d = new Date();
  d.setDate(d.getDate() + offset);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
};

const TASKS = [
  { name: "需求调研", start: -6, end: -2, status: "completed", progress: 100 },
  { name: "原型设计", start: -1, end: 3, status: "in_progress", progress: 40 },
  {
    name: "评审里程碑",
    start: 4,
    end: 4,
    status: "not_started",
    progress: 0,
    milestone: true,
  },
  { name: "前端开发", start: 5, end: 14, status: "not_started", progress: 0 },
  { name: "后端开发", start: 5, end: 16, status: "delayed", progress: 10 },
  { name: "联调测试", start: 17, end: 21, status: "not_started", progress: 0 },
];

beforeAll(async () => {
  env = await start_env();
  const token = await api_token();
  project = (await api_call(token, "POST", "/projects", {
    name: PROJECT_NAME,
    description: "",
    color: "#6366f1",
  })) as typeof project;
  for (const [i, t] of TASKS.entries()) {
    const tasks = (await api_call(
      token,
      "GET",
      `/tasks?project_id=${project.id}`,
    )) as {
      id: number;
    }[];
    await api_call(token, "POST", "/tasks", {
      name: t.name,
      start_date: day(t.start),
      end_date: day(t.end),
      progress: t.progress,
      status: t.status,
      notes: "",
      is_milestone: t.milestone ?? false,
      assignee_id: null,
      color: "#6366f1",
      // each task follows the one before it
      dependencies: i === 0 ? [] : [tasks[tasks.length - 1]!.id],
      project_id: project.id,
    });
  }
  await mkdir(ARTIFACTS, { recursive: true });
});
afterAll(async () => {
  await env?.stop();
});

async function open_tasks(page: Page): Promise<void> {
  await login(page);
  await open_workspace(page, project);
  await page.locator(".gantt-container .gantt-row").first().waitFor();
}

async function tasks_page(
  viewport = { width: 1400, height: 900 },
  deviceScaleFactor = 1,
): Promise<Page> {
  const context: BrowserContext = await env.browser.newContext({
    viewport,
    deviceScaleFactor,
    acceptDownloads: true,
  });
  await count_prints(context);
  const page = await context.newPage();
  await open_tasks(page);
  return page;
}

const toast = (page: Page, text: string) =>
  page.locator(".el-message", { hasText: text });

async function export_as(
  page: Page,
  item: "🖼️ 导出 PNG 图片" | "📄 导出 PDF",
): Promise<Download> {
  const download = page.waitForEvent("download");
  await page.getByRole("button", { name: "📤 导出" }).click();
  await page.getByRole("menuitem", { name: item, exact: true }).click();
  return download;
}

/** Width and height from a PNG's header. */
function png_size(bytes: Buffer): { width: number; height: number } {
  expect(bytes.subarray(1, 4).toString("latin1")).toBe("PNG");
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

/** The container's visible size on screen, in CSS pixels. */
const visible_size = (page: Page) =>
  page.locator(".gantt-container").evaluate((el) => {
    const box = el.getBoundingClientRect();
    return { width: box.width, height: box.height };
  });

function utc_date(): string {
  return new Date().toISOString().slice(0, 10);
}

/** The page sizes of a PDF in points, from its MediaBox entries. */
function pdf_pages(bytes: Buffer): { width: number; height: number }[] {
  const text = bytes.toString("latin1");
  return [
    ...text.matchAll(
      /\/MediaBox\s*\[\s*([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s*\]/g,
    ),
  ].map((m) => ({
    width: Number(m[3]) - Number(m[1]),
    height: Number(m[4]) - Number(m[2]),
  }));
}

/** Pixel size of the one image in a PDF. */
function pdf_image_size(bytes: Buffer): { width: number; height: number } {
  const text = bytes.toString("latin1");
  const object = text
    .split("endobj")
    .find((part) => /\/Subtype\s*\/Image/.test(part))!;
  return {
    width: Number(/\/Width\s+(\d+)/.exec(object)![1]),
    height: Number(/\/Height\s+(\d+)/.exec(object)![1]),
  };
}

describe("PNG and PDF export", () => {
  it("downloads a PNG of the visible chart at twice its size", async () => {
    const page = await tasks_page();
    await page.getByRole("button", { name: "🔗 显示依赖" }).click();
    await page.locator(".dependency-svg path.dep-arrow").first().waitFor();
    const size = await visible_size(page);

    const download = await export_as(page, "🖼️ 导出 PNG 图片");
    expect(download.suggestedFilename()).toBe(`甘特图_${utc_date()}.png`);
    const path = join(ARTIFACTS, "output-chart.png");
    await download.saveAs(path);
    expect(png_size(await readFile(path))).toEqual({
      width: Math.round(size.width * 2),
      height: Math.round(size.height * 2),
    });
    await toast(page, "PNG 导出成功").waitFor();
    await expect
      .poll(() => page.locator(".export-progress-dialog").isVisible())
      .toBe(false);
    await page.context().close();
  });

  it.each([
    ["wide", { width: 1400, height: 900 }, "output-chart-wide"],
    ["tall", { width: 1000, height: 1600 }, "output-chart-tall"],
  ])(
    "downloads a one-page PDF exactly the size of the image (%s chart)",
    async (_kind, viewport, name) => {
      const page = await tasks_page(viewport);
      const size = await visible_size(page);
      const download = await export_as(page, "📄 导出 PDF");
      expect(download.suggestedFilename()).toBe(`甘特图_${utc_date()}.pdf`);
      const path = join(ARTIFACTS, `${name}.pdf`);
      await download.saveAs(path);
      await toast(page, "PDF 导出成功").waitFor();

      // One page of W × H pixels (a pixel is 3/4 pt), W × H being the image's
      // size, which is twice the chart area's.
      const bytes = await readFile(path);
      const image = pdf_image_size(bytes);
      expect(Math.abs(image.width - size.width * 2)).toBeLessThanOrEqual(2);
      expect(Math.abs(image.height - size.height * 2)).toBeLessThanOrEqual(2);
      const { width: w, height: h } = image;
      const pages = pdf_pages(bytes);
      expect(pages).toHaveLength(1);
      expect(pages[0]!.width / 0.75).toBeCloseTo(w, 0);
      expect(pages[0]!.height / 0.75).toBeCloseTo(h, 0);
      expect(pages[0]!.height > pages[0]!.width).toBe(h > w);

      // No larger than the PNG of the same view needs (it is stored compressed).
      await page.locator(".el-message").first().waitFor({ state: "hidden" });
      const png = await readFile(
        await (await export_as(page, "🖼️ 导出 PNG 图片")).path(),
      );
      expect(bytes.length).toBeLessThan(png.length * 1.5);

      // Rendered at 96 dpi the page is the image again.
      await run("pdftoppm", [
        "-r",
        "96",
        "-png",
        "-singlefile",
        path,
        join(ARTIFACTS, name),
      ]);
      const rendered = png_size(await readFile(join(ARTIFACTS, `${name}.png`)));
      expect(Math.abs(rendered.width - w)).toBeLessThanOrEqual(1);
      expect(Math.abs(rendered.height - h)).toBeLessThanOrEqual(1);
      await page.context().close();
    },
  );
});

/** The colour at (x, y) of a PNG file, decoded by the browser. */
function png_pixel(
  page: Page,
  png: Buffer,
  x: number,
  y: number,
): Promise<string> {
  return page.evaluate(
    async ({ data, x, y }) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext("2d")!;
      context.drawImage(image, 0, 0);
      const [r, g, b] = context.getImageData(x, y, 1, 1).data;
      return (
        "#" + [r, g, b].map((c) => c!.toString(16).padStart(2, "0")).join("")
      );
    },
    { data: png.toString("base64"), x, y },
  );
}

/** Bounds of the light (text) pixels of a PNG file inside a box, box-relative. */
function light_bounds(
  page: Page,
  png: Buffer,
  box: { x: number; y: number; width: number; height: number },
): Promise<{ left: number; top: number; bottom: number }> {
  return page.evaluate(
    async ({ data, box }) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = box.width;
      canvas.height = box.height;
      const context = canvas.getContext("2d")!;
      context.drawImage(image, -box.x, -box.y);
      const pixels = context.getImageData(0, 0, box.width, box.height).data;
      const found = { left: Infinity, top: Infinity, bottom: -Infinity };
      for (let y = 0; y < box.height; y++) {
        for (let x = 0; x < box.width; x++) {
          const i = 4 * (y * box.width + x);
          if (pixels[i]! < 200 || pixels[i + 1]! < 200 || pixels[i + 2]! < 200)
            continue;
          found.left = Math.min(found.left, x);
          found.top = Math.min(found.top, y);
          found.bottom = Math.max(found.bottom, y);
        }
      }
      return found;
    },
    { data: png.toString("base64"), box },
  );
}

describe("text in the PNG", () => {
  it("draws a bar's label where the screen draws it", async () => {
    const page = await tasks_page({ width: 1400, height: 900 }, 2);
    const bar = page.locator(".gantt-bar", { hasText: "原型设计" });
    // Inside the bar's rounded ends: its fill with the white text on it.
    const inner = await bar.evaluate((el) => {
      const box = el.getBoundingClientRect();
      const chart = el.closest(".gantt-container")!.getBoundingClientRect();
      return {
        x: box.x - chart.x + 5,
        y: box.y - chart.y,
        width: box.width - 10,
        height: box.height,
      };
    });
    const chart = await page.locator(".gantt-container").boundingBox();
    const twice = (b: typeof inner) => ({
      x: Math.round(2 * b.x),
      y: Math.round(2 * b.y),
      width: Math.round(2 * b.width),
      height: Math.round(2 * b.height),
    });
    const screen = await page.screenshot({
      clip: {
        x: chart!.x + inner.x,
        y: chart!.y + inner.y,
        width: inner.width,
        height: inner.height,
      },
    });
    const download = await export_as(page, "🖼️ 导出 PNG 图片");
    const png = await readFile(await download.path());
    const on_screen = await light_bounds(page, screen, {
      ...twice(inner),
      x: 0,
      y: 0,
    });
    const in_png = await light_bounds(page, png, twice(inner));
    expect(Number.isFinite(on_screen.top)).toBe(true);
    for (const edge of ["left", "top", "bottom"] as const) {
      expect(Math.abs(in_png[edge] - on_screen[edge])).toBeLessThanOrEqual(2);
    }
    await page.context().close();
  });
});

describe("a scrolled chart", () => {
  it("exports the rows and columns in view", async () => {
    // 40 blue three-day bars, each a day after the one above.
    const token = await api_token();
    const many = (await api_call(token, "POST", "/projects", {
      name: "滚动",
      description: "",
      color: "#6366f1",
    })) as typeof project;
    for (let i = 0; i < 40; i++) {
      await api_call(token, "POST", "/tasks", {
        name: `T${i}`,
        start_date: day(i),
        end_date: day(i + 2),
        progress: 50,
        status: "in_progress",
        notes: "",
        is_milestone: false,
        assignee_id: null,
        color: "#3b82f6",
        dependencies: [],
        project_id: many.id,
      });
    }
    const page = await tasks_page();
    await page.evaluate((p) => {
      localStorage.setItem("gantt_project_id", String(p.id));
      localStorage.setItem("gantt_project_name", p.name);
    }, many);
    await page.reload();
    await page
      .locator(".gantt-container .gantt-row")
      .nth(39)
      .waitFor({ state: "attached" });
    // Row 20 just under the header band, the view starting at day 10.
    await page.locator(".gantt-container").evaluate((el) => {
      el.scrollTop = 1000;
      el.scrollLeft = 360;
    });
    const download = await export_as(page, "🖼️ 导出 PNG 图片");
    const png = await readFile(await download.path());
    await writeFile(join(ARTIFACTS, "output-chart-scrolled.png"), png);

    // Row 20's bar spans days 22 to 24 from the origin (36 px columns), 7 to
    // 27 px below its row's top; row 25 lies 250 px lower and 180 px further right.
    const at = (x: number, y: number) =>
      png_pixel(page, png, 2 * (x - 360), 2 * (y - 1000));
    const row_centre = (i: number) => 36 + 50 * i + 17;
    expect(await at(22 * 36 + 54, row_centre(20))).toBe("#3b82f6");
    expect(await at(27 * 36 + 54, row_centre(25))).toBe("#3b82f6");
    expect(await at(22 * 36 + 54, row_centre(25))).not.toBe("#3b82f6");
    await page.context().close();
  });
});

/** How many pixels of a PNG file have the CSS colour `rgb(r, g, b)` (±8 each). */
function png_colour_count(
  page: Page,
  png: Buffer,
  colour: string,
): Promise<number> {
  return page.evaluate(
    async ({ data, colour }) => {
      const want = colour.match(/\d+/g)!.slice(0, 3).map(Number);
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
      for (let i = 0; i < pixels.length; i += 4) {
        if (want.every((c, k) => Math.abs(pixels[i + k]! - c) <= 8)) count++;
      }
      return count;
    },
    { data: png.toString("base64"), colour },
  );
}

/** "🖨️ 打印", then "打印" in the page setup as it stands. */
async function print_with_setup(page: Page): Promise<void> {
  await (await more_action(page, "🖨️ 打印")).click();
  const dialog = page.locator(".print-setup-dialog");
  await dialog.waitFor();
  await dialog.locator(".print-confirm").click();
  await dialog.waitFor({ state: "hidden" });
}

describe("print", () => {
  it("printing twice leaves one frame whose document holds the title and the rows", async () => {
    const page = await tasks_page();
    await page.getByRole("button", { name: "🔗 显示依赖" }).click();
    await print_with_setup(page);
    await toast(page, "打印窗口已打开").first().waitFor();
    await print_with_setup(page);

    await expect
      .poll(
        () =>
          page.evaluate(() => (window as { __prints?: number }).__prints ?? 0),
        {
          timeout: 5000,
        },
      )
      .toBeGreaterThanOrEqual(1);
    expect(await page.locator("iframe#gantt-print-frame").count()).toBe(1);
    const printed = await page.locator("#gantt-print-frame").evaluate((el) => {
      const doc = (el as HTMLIFrameElement).contentDocument!;
      return {
        title: doc.title,
        heading: doc.querySelector("h1")!.textContent,
        mark: doc.querySelector("h1 [aria-label]")?.getAttribute("aria-label"),
        bold: doc.querySelectorAll("h1 b, title b, svg b").length,
        subtitle: doc.querySelector(".subtitle")!.textContent,
        texts: [...doc.querySelectorAll("svg text")].map((e) => e.textContent),
        sheets: doc.querySelectorAll(".sheet").length,
        arrows: doc.querySelectorAll("svg path").length,
        bar_fill: getComputedStyle(doc.querySelector("svg rect[rx='4']")!).fill,
        html: doc.documentElement.outerHTML,
      };
    });
    expect(printed.title).toBe(`甘特图打印 - ${PROJECT_NAME}`);
    // The heading's mark is drawn (a colour emoji would print as a bitmap font).
    expect(printed.mark).toBe("📊");
    expect(printed.heading?.trim()).toBe(`澜序智能 · ${PROJECT_NAME} · 甘特图`);
    expect(printed.bold).toBe(0);
    expect(printed.subtitle).toMatch(
      /^打印时间: \d{4}\/\d{1,2}\/\d{1,2} \d{2}:\d{2}:\d{2}$/,
    );
    // The default setup fits the plan on one page: every row named, every arrow drawn.
    expect(printed.sheets).toBe(1);
    expect(printed.texts).toEqual(
      expect.arrayContaining(TASKS.map((t) => t.name)),
    );
    expect(printed.arrows).toBe(TASKS.length - 1);

    // The printout itself, printed as a dialog does with background graphics
    // off: the bars still print in their colours.
    const view = await page.context().newPage();
    await view.setContent(
      printed.html.replace(/<script>[\s\S]*?<\/script>/, ""),
    );
    const pdf = join(ARTIFACTS, "output-print.pdf");
    await writeFile(
      pdf,
      await view.pdf({ preferCSSPageSize: true, printBackground: false }),
    );
    await run("pdftoppm", [
      "-r",
      "60",
      "-png",
      "-singlefile",
      pdf,
      join(ARTIFACTS, "output-print"),
    ]);
    // The whole timeline is on the page: the last task's name included.
    const { stdout: text } = await run("pdftotext", [pdf, "-"]);
    for (const t of TASKS) expect(text).toContain(t.name);
    const sheet = await readFile(join(ARTIFACTS, "output-print.png"));
    // A bar covers hundreds of pixels at 60 dpi; an arrow of its colour, a few dozen.
    expect(
      await png_colour_count(page, sheet, printed.bar_fill),
    ).toBeGreaterThan(300);
    await page.context().close();
  });
});

describe("without a chart", () => {
  it('warns "甘特图为空" for exports and "甘特图未加载" for print', async () => {
    const page = await tasks_page();
    await page.locator(".gantt-container").evaluate((el) => el.remove());
    let downloads = 0;
    page.on("download", () => downloads++);

    await page.getByRole("button", { name: "📤 导出" }).click();
    await page.getByRole("menuitem", { name: "🖼️ 导出 PNG 图片" }).click();
    await toast(page, "甘特图为空").waitFor();
    await (await more_action(page, "🖨️ 打印")).click();
    await toast(page, "甘特图未加载").waitFor();
    expect(await page.locator("#gantt-print-frame").count()).toBe(0);
    expect(downloads).toBe(0);
    await page.context().close();
  });
});
