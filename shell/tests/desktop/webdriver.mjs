// A small client of the W3C WebDriver protocol for WebKitWebDriver, which starts the
// application itself from the session's capabilities.

import { spawn } from "node:child_process";
import { descendants, sleep, until } from "./harness.mjs";

export class WebDriver {
  // The driver passes its environment on to the application it starts.
  static async start(port, env) {
    const driver = new WebDriver(port);
    driver.process = spawn("WebKitWebDriver", [`--port=${port}`], { stdio: "ignore", env });
    await until("WebKitWebDriver", () => driver.#request("GET", "/status").then(() => true, () => false), 10000);
    return driver;
  }

  constructor(port) {
    this.base = `http://127.0.0.1:${port}`;
  }

  async #request(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(json.value)}`);
    return json.value;
  }

  async newSession(binary) {
    const value = await this.#request("POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args: [] } } },
    });
    return new Session(this, value.sessionId);
  }

  call(method, path, body) {
    return this.#request(method, path, body);
  }

  // Ends the driver and whatever it started; an application killed this way leaves its
  // service behind, so the whole tree goes at once.
  async stop() {
    for (const pid of descendants(this.process.pid)) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {}
    }
    this.process.kill();
    await sleep(100);
  }
}

class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.path = `/session/${id}`;
  }

  navigate(url) {
    return this.driver.call("POST", `${this.path}/url`, { url });
  }

  url() {
    return this.driver.call("GET", `${this.path}/url`);
  }

  execute(script, args = []) {
    return this.driver.call("POST", `${this.path}/execute/sync`, { script, args });
  }

  // Calls one of the shell's commands through the page's command channel. The keys of
  // an object answer are listed as the page sees them: the driver's JSON keeps no order.
  invoke(name) {
    return this.driver.call("POST", `${this.path}/execute/async`, {
      script:
        "const done = arguments[arguments.length - 1];" +
        "window.lumoraShell.invoke(arguments[0])" +
        ".then((value) => done({ value, keys: value && typeof value === 'object' ? Object.keys(value) : null })," +
        " (error) => done({ error: String(error) }));",
      args: [name],
    });
  }

  closeWindow() {
    return this.driver.call("DELETE", `${this.path}/window`).catch(() => null);
  }

  end() {
    return this.driver.call("DELETE", this.path).catch(() => null);
  }
}
