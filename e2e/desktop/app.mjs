// The installed-like app under test, driven the way a user drives it: real clicks,
// typing and pointer gestures through WebKitWebDriver, which starts the program itself.
// Reuses the shell's small W3C WebDriver client and its process helpers.

import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { sleep, until } from "../../shell/tests/desktop/harness.mjs";
import { WebDriver } from "../../shell/tests/desktop/webdriver.mjs";

export { sleep, until };
export { descendants, isGone } from "../../shell/tests/desktop/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
export const ROOT = path.resolve(here, "../..");
export const ARTIFACTS = path.join(ROOT, "e2e", "artifacts");
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
export const ENTER = "\uE007";
export const CONTROL = "\uE009";

// A private HOME with the XDG folders a desktop session would have, including a
// downloads folder named in user-dirs.dirs (where WebKit saves downloads).
export function makeHome() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "lumora-journey-"));
  const home = path.join(root, "home");
  const downloads = path.join(home, "下载");
  fs.mkdirSync(path.join(home, "config"), { recursive: true });
  fs.mkdirSync(downloads, { recursive: true });
  fs.writeFileSync(path.join(home, "config", "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/下载"\n');
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: path.join(home, "data"),
    XDG_STATE_HOME: path.join(home, "state"),
    XDG_CACHE_HOME: path.join(home, "cache"),
    XDG_CONFIG_HOME: path.join(home, "config"),
    XDG_RUNTIME_DIR: fs.mkdtempSync(path.join(os.tmpdir(), "lumora-runtime-")),
  };
  return {
    root,
    home,
    env,
    downloads,
    logFile: path.join(home, "state", "com.lumora.gantt", "logs", "LumoraGantt.log"),
    dataDir: path.join(home, "data", "com.lumora.gantt"),
    remove() {
      fs.rmSync(env.XDG_RUNTIME_DIR, { recursive: true, force: true });
      fs.rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    },
  };
}

// WebKitWebDriver starts the program it is given; a small wrapper in between records
// the program's exit status, which the driver would otherwise swallow.
export function exitRecorder(home, exe) {
  const script = path.join(home.root, "run-app.sh");
  const statusFile = path.join(home.root, "exit-status");
  fs.writeFileSync(
    script,
    `#!/bin/sh\nrm -f '${statusFile}'\n'${exe}' "$@"\necho $? > '${statusFile}'\n`,
    { mode: 0o755 },
  );
  return {
    script,
    status: () => (fs.existsSync(statusFile) ? fs.readFileSync(statusFile, "utf8").trim() : null),
  };
}

export function readLog(home) {
  return fs.existsSync(home.logFile) ? fs.readFileSync(home.logFile, "utf8").split("\n").filter(Boolean) : [];
}

export async function startDriver(port, env) {
  return WebDriver.start(port, env);
}

// One session of the app with the page-level steps a user takes.
export class App {
  static async open(driver, binary) {
    return new App(driver, await driver.newSession(binary));
  }

  constructor(driver, session) {
    this.driver = driver;
    this.session = session;
  }

  call(method, suffix, body) {
    return this.driver.call(method, `${this.session.path}${suffix}`, body);
  }

  execute(script, args = []) {
    return this.session.execute(script, args);
  }

  path() {
    return this.execute("return location.pathname;");
  }

  // The first visible element matching `css` whose text contains `text` (if given).
  async find(css, text = "", timeoutMs = 15000) {
    return until(
      `${css}${text ? ` with "${text}"` : ""}`,
      () =>
        this.execute(
          `const [css, text] = arguments;
           const seen = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
           return [...document.querySelectorAll(css)].find((e) => seen(e) && e.textContent.includes(text)) ?? null;`,
          [css, text],
        ),
      timeoutMs,
    );
  }

  async gone(css, text = "", timeoutMs = 15000) {
    await until(
      `${css} "${text}" to go`,
      async () =>
        !(await this.execute(
          `const [css, text] = arguments;
           return [...document.querySelectorAll(css)].some((e) => e.getClientRects().length > 0 && e.textContent.includes(text));`,
          [css, text],
        )),
      timeoutMs,
    );
  }

  // Clicks like a user: waits while the element is still moving in or covered.
  async click(css, text = "", timeoutMs = 15000) {
    let lastError;
    let lastPlace = null;
    const element = await until(
      `a click on ${css} "${text}"`,
      async () => {
        const found = await this.find(css, text, timeoutMs);
        // WebKit's driver clicks whatever lies on top (a fading toast, overlay or
        // popper) without saying so, and a dialog still animating in can drop the click:
        // wait until the element itself is hit, at rest, where it was at the last look.
        const place = await this.execute(
          `const e = arguments[0];
           for (let n = e; n; n = n.parentElement) {
             if (n.getAnimations().some((a) => a.playState === 'running')) return null;
           }
           const r = e.getBoundingClientRect();
           const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
           if (top === null || (top !== e && !e.contains(top))) return null;
           return [r.left, r.top, r.width, r.height].join();`,
          [found],
        );
        const settled = place !== null && place === lastPlace;
        lastPlace = place;
        if (!settled) return null;
        try {
          await this.call("POST", `/element/${found[ELEMENT]}/click`, {});
          return found;
        } catch (error) {
          if (!/not interactable|click intercepted|stale/.test(String(error))) throw error;
          lastError = error;
          return null;
        }
      },
      timeoutMs,
    ).catch((error) => {
      throw lastError ?? error;
    });
    return element;
  }

  // Clicks a trigger until `text` shows among `itemCss`. A click can be lost while an
  // overlay, a closing popper or a toast still covers the trigger.
  async reveal(triggerCss, itemCss, text, timeoutMs = 15000) {
    const shown = (waitMs) => this.find(itemCss, text, waitMs).then(Boolean, () => false);
    await until(
      `the item "${text}" to show`,
      async () => (await shown(0)) || (await this.click(triggerCss, "", timeoutMs), shown(3000)),
      timeoutMs,
    );
  }

  // Opens a menu and picks an item, clicking the item again while the menu stays open.
  async choose(triggerCss, itemCss, text, timeoutMs = 15000) {
    await until(
      `the menu item "${text}" to be picked`,
      async () => {
        await this.reveal(triggerCss, itemCss, text, timeoutMs);
        await this.click(itemCss, text, timeoutMs);
        return this.gone(itemCss, text, 3000).then(
          () => true,
          () => false,
        );
      },
      timeoutMs,
    );
  }

  async type(css, value, text = "") {
    const element = await this.find(css, text);
    await this.call("POST", `/element/${element[ELEMENT]}/click`, {});
    // What is typed replaces what the field holds, as after a select-all.
    await this.execute("arguments[0].select?.();", [element]);
    await this.call("POST", `/element/${element[ELEMENT]}/value`, { text: value });
    return element;
  }

  async clear(css) {
    const element = await this.find(css);
    await this.call("POST", `/element/${element[ELEMENT]}/clear`, {});
  }

  // A toast of the page ("el-message") containing `text`.
  toast(text, timeoutMs = 15000) {
    return this.find(".el-message", text, timeoutMs);
  }

  async rect(element) {
    return this.execute(
      "const r = arguments[0].getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height };",
      [element],
    );
  }

  // Presses the left button at the element's centre, moves by (dx, dy) in steps and
  // releases, as a hand on a mouse would.
  async drag(element, dx, dy) {
    const r = await this.rect(element);
    const x = Math.round(r.x + r.width / 2);
    const y = Math.round(r.y + r.height / 2);
    const moves = [];
    for (let i = 1; i <= 5; i++) {
      moves.push({ type: "pointerMove", duration: 50, origin: "viewport", x: x + Math.round((dx * i) / 5), y: y + Math.round((dy * i) / 5) });
    }
    await this.call("POST", "/actions", {
      actions: [
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: [
            { type: "pointerMove", duration: 0, origin: "viewport", x, y },
            { type: "pointerDown", button: 0 },
            ...moves,
            { type: "pointerUp", button: 0 },
          ],
        },
      ],
    });
    await this.call("DELETE", "/actions");
  }

  // A PNG of the window's page under e2e/artifacts/.
  async screenshot(name) {
    // The picture is taken of what is on screen: let the page's last changes be painted.
    await this.call("POST", "/execute/async", {
      script: "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 300)));",
      args: [],
    });
    const data = await this.call("GET", "/screenshot");
    fs.mkdirSync(ARTIFACTS, { recursive: true });
    const file = path.join(ARTIFACTS, `${name}.png`);
    fs.writeFileSync(file, Buffer.from(data, "base64"));
    return file;
  }

  closeWindow() {
    return this.session.closeWindow();
  }

  end() {
    return this.session.end();
  }
}
