// Size of the interface's start-up load in Chromium: every script and style
// file fetched from the start of a cold load of /login until the network has
// been quiet for half a second after the login screen is up (the login
// screen's own files, then the rest of the start-up load: layout, project
// selection, protocol client, icon set), each gzipped at level 9.
// Budget: 300 kB gzipped.
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { readFile, stat } from "node:fs/promises";
import { readFileSync } from "node:fs";
import { extname, join, normalize, resolve, sep } from "node:path";
import { gzipSync } from "node:zlib";

const root = resolve(
  process.argv[2] ??
    process.env.GANTT_WEB_ROOT ??
    join(import.meta.dirname, "..", "frontend", "dist"),
);
const require = createRequire(
  join(import.meta.dirname, "..", "e2e", "package.json"),
);
const { chromium } = require("playwright-core");
const BUDGET_KB = 300;

const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
};
const index = await readFile(join(root, "index.html"));
const server = createServer(async (req, res) => {
  try {
    const file = normalize(
      join(root, decodeURIComponent(new URL(req.url, "http://x").pathname)),
    );
    if (!file.startsWith(root + sep) || !(await stat(file)).isFile())
      throw new Error();
    res.writeHead(200, {
      "Content-Type": types[extname(file)] ?? "application/octet-stream",
    });
    res.end(await readFile(file));
  } catch {
    res.writeHead(200, { "Content-Type": "text/html" }).end(index);
  }
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));

const browser = await chromium.launch({
  executablePath: process.env.GANTT_CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
  ],
});
const fetched = []; // [path, before the login screen was up]
try {
  const page = await browser.newPage();
  let up = false;
  page.on("requestfinished", (request) => {
    const path = new URL(request.url()).pathname;
    if (/\.(js|css)$/.test(path)) fetched.push([path, !up]);
  });
  await page.addInitScript(() => {
    const check = () => {
      const button = document.querySelector('.login-box button[type="submit"]');
      if (button && !button.disabled) console.log("login screen up");
      else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  });
  const reported = page.waitForEvent(
    "console",
    (m) => m.text() === "login screen up",
  );
  await page.goto(`http://127.0.0.1:${server.address().port}/login`);
  await reported;
  up = true;
  await page.waitForLoadState("networkidle");
} finally {
  await browser.close();
  server.close();
}

let total = 0;
for (const [label, first] of [
  ["login screen", true],
  ["rest of the start-up load", false],
]) {
  let part = 0;
  for (const [path, before] of fetched) {
    if (before !== first) continue;
    const gz =
      gzipSync(readFileSync(join(root, path)), { level: 9 }).length / 1024;
    part += gz;
    console.log(`  ${path}: ${gz.toFixed(1)} kB gzipped`);
  }
  console.log(`  ${label}: ${part.toFixed(1)} kB gzipped`);
  total += part;
}
console.log(
  `frontend start-up load: ${total.toFixed(1)} kB gzipped (budget ${BUDGET_KB} kB, ratio ${(total / BUDGET_KB).toFixed(2)})`,
);
process.exitCode = total <= BUDGET_KB ? 0 : 1;
