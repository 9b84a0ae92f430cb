// The end-to-end environment: the real backend service on 127.0.0.1:8010 with
// a temporary data folder, a static server for the built interface (history
// fallback) and Chromium. Ports are fixed, so this runs only inside a private
// network namespace (scripts/e2e.sh provides one).
import { spawn, type ChildProcess } from 'node:child_process'
import { mkdtemp, mkdir, readFile, readlink, rm, stat } from 'node:fs/promises'
import { createServer, type Server } from 'node:http'
import { tmpdir } from 'node:os'
import { extname, join, normalize, resolve, sep } from 'node:path'
import { fileURLToPath } from 'node:url'
import {
  chromium,
  type Browser,
  type BrowserContext,
  type Locator,
  type Page,
} from 'playwright-core'

const ROOT = resolve(fileURLToPath(new URL('../..', import.meta.url)))

export const SERVICE_PORT = 8010
export const API = `http://127.0.0.1:${SERVICE_PORT}/api`
export const WEB_PORT = 5180
export const WEB = `http://127.0.0.1:${WEB_PORT}`
export const ARTIFACTS = join(ROOT, 'e2e', 'artifacts')

export const SIDECAR = process.env.GANTT_SIDECAR ?? join(ROOT, 'dist', 'sidecar', 'gantt-sidecar')
export const WEB_ROOT = process.env.GANTT_WEB_ROOT ?? join(ROOT, 'frontend', 'dist')
export const CHROMIUM = process.env.GANTT_CHROMIUM ?? '/usr/bin/chromium'

export const ADMIN = { username: 'admin', password: 'tulip586' }

async function assert_private_network(): Promise<void> {
  const [own, host] = await Promise.all([
    readlink('/proc/self/ns/net'),
    readlink('/proc/1/ns/net').catch(() => ''),
  ])
  if (own === host)
    throw new Error('end-to-end tests bind fixed ports: run them through scripts/e2e.sh')
}

const MIME: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
}

/** Serves `root`; a path without a file gets index.html (history routing). */
export async function serve_static(root: string, port: number): Promise<Server> {
  const index = await readFile(join(root, 'index.html'))
  const server = createServer(async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url ?? '/', WEB).pathname)
      const file = normalize(join(root, path))
      if (!file.startsWith(root + sep)) throw new Error('outside')
      if (!(await stat(file)).isFile()) throw new Error('not a file')
      const type = MIME[extname(file)] ?? 'application/octet-stream'
      response.writeHead(200, { 'Content-Type': type }).end(await readFile(file))
    } catch {
      response.writeHead(200, { 'Content-Type': MIME['.html'] }).end(index)
    }
  })
  await new Promise<void>((ready, fail) => {
    server.once('error', fail)
    server.listen(port, '127.0.0.1', ready)
  })
  return server
}

async function wait_for_health(service: ChildProcess, timeout_ms = 15_000): Promise<void> {
  const deadline = Date.now() + timeout_ms
  while (Date.now() < deadline) {
    if (service.exitCode !== null) throw new Error(`service ended with ${service.exitCode}`)
    const healthy = await fetch(`${API}/health`)
      .then((r) => r.ok)
      .catch(() => false)
    if (healthy) return
    await new Promise((r) => setTimeout(r, 100))
  }
  throw new Error('service did not answer /api/health')
}

export interface Env {
  browser: Browser
  data_dir: string
  /** A fresh browser context (its own local storage) with one page. */
  new_page(): Promise<Page>
  stop(): Promise<void>
}

export async function start_env(): Promise<Env> {
  await assert_private_network()
  const data_dir = await mkdtemp(join(tmpdir(), 'gantt-e2e-'))
  const web = await serve_static(resolve(WEB_ROOT), WEB_PORT)
  const service = spawn(
    SIDECAR,
    ['--port', String(SERVICE_PORT), '--data-dir', data_dir, '--allow-origin', WEB],
    { stdio: ['ignore', 'ignore', 'inherit'] },
  )
  const contexts: BrowserContext[] = []
  let browser: Browser | undefined
  const stop = async (): Promise<void> => {
    await browser?.close().catch(() => undefined)
    if (service.exitCode === null) {
      const ended = new Promise((r) => service.once('exit', r))
      service.kill('SIGTERM')
      await Promise.race([ended, new Promise((r) => setTimeout(r, 3000))])
      if (service.exitCode === null) service.kill('SIGKILL')
    }
    await new Promise((r) => web.close(r))
    await rm(data_dir, { recursive: true, force: true })
  }
  try {
    await wait_for_health(service)
    browser = await launch_chromium()
  } catch (error) {
    await stop()
    throw error
  }
  const launched = browser
  return {
    browser: launched,
    data_dir,
    async new_page() {
      const context = await launched.newContext({ viewport: { width: 1400, height: 900 } })
      contexts.push(context)
      return context.newPage()
    },
    stop,
  }
}

export function launch_chromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  })
}

/** Logs in on the login screen and waits until it is left. */
export async function login(page: Page, account = ADMIN): Promise<void> {
  if (!page.url().endsWith('/login')) await page.goto(`${WEB}/login`)
  await page.getByPlaceholder('用户名').fill(account.username)
  await page.getByPlaceholder('密码').fill(account.password)
  await page.getByRole('button', { name: '登录' }).click()
  await page.waitForURL((url) => url.pathname !== '/login')
}

/** Creates a project on the project selection and waits for its dashboard. */
export async function createProject(page: Page, name: string, description = ''): Promise<void> {
  await page.getByPlaceholder('项目名称（如：XX系统开发）').fill(name)
  if (description) await page.getByPlaceholder('项目描述（可选）').fill(description)
  await page.getByRole('button', { name: '✚ 创建项目' }).click()
  await page.waitForURL(`${WEB}/dashboard`)
  await page.locator('.page-title', { hasText: '仪表盘' }).waitFor()
}

export interface ProjectRef {
  id: number
  name: string
  color: string
}

/**
 * Opens a project's task workspace in a logged-in page, as choosing it on the
 * project screen would; `stored` adds settings kept on this machine.
 */
export async function open_workspace(
  page: Page,
  project: ProjectRef,
  stored: Record<string, string> = {},
): Promise<void> {
  await page.evaluate(
    ({ p, extra }) => {
      localStorage.setItem('gantt_project_id', String(p.id))
      localStorage.setItem('gantt_project_name', p.name)
      localStorage.setItem('gantt_project_color', p.color)
      for (const [key, value] of Object.entries(extra)) localStorage.setItem(key, value)
    },
    { p: project, extra: stored },
  )
  await page.goto(`${WEB}/tasks`)
}

/**
 * A button of the toolbar's "更多" menu, shown or not: for reading its state
 * while the menu is closed.
 */
export function more_button(page: Page, name: string | RegExp): Locator {
  return page
    .locator('.top-toolbar .more-actions')
    .getByRole('button', { name, exact: typeof name === 'string', includeHidden: true })
}

/** A button of the toolbar's "更多" menu, to press: the menu opened first. */
export async function more_action(page: Page, name: string | RegExp): Promise<Locator> {
  const more = page.locator('.top-toolbar .btn-more')
  if ((await more.getAttribute('aria-expanded')) !== 'true') await more.click()
  await page.locator('.top-toolbar .more-actions').waitFor()
  return more_button(page, name)
}

/** Waits until the task panel counts `shown` tasks of `total`. */
/**
 * Presses at a point of `target` (its middle, or 3 px inside an end), moves
 * by dx in two short steps and answers the release, for a test that looks
 * at the drag before letting go.
 */
export async function press_and_move(
  page: Page,
  target: Locator,
  dx: number,
  at: 'middle' | 'left' | 'right' = 'middle',
): Promise<() => Promise<void>> {
  const box = (await target.boundingBox())!
  const x =
    at === 'left' ? box.x + 3 : at === 'right' ? box.x + box.width - 3 : box.x + box.width / 2
  const y = box.y + box.height / 2
  await page.mouse.move(x, y)
  await page.mouse.down()
  await page.mouse.move(x + dx / 2, y, { steps: 2 })
  await page.mouse.move(x + dx, y, { steps: 2 })
  return async () => page.mouse.up()
}

/** Drags `target` by dx from its middle and lets go. */
export async function drag_by(page: Page, target: Locator, dx: number): Promise<void> {
  const release = await press_and_move(page, target, dx)
  await release()
}

export async function wait_for_count(page: Page, shown: number, total = shown): Promise<void> {
  await page.locator('.task-count', { hasText: new RegExp(`^${shown} / ${total}$`) }).waitFor()
}

/**
 * The print document calls print() in its frame: in pages of `context` the
 * calls are counted on the top window (`__prints`) instead of opening a dialog.
 */
export async function count_prints(context: BrowserContext): Promise<void> {
  await context.addInitScript(() => {
    if (window !== window.top) {
      window.print = () => {
        const top = window.top as unknown as { __prints?: number }
        top.__prints = (top.__prints ?? 0) + 1
      }
    }
  })
}

/** Logs in to the service directly; answers the bearer token. */
export async function api_token(account = ADMIN): Promise<string> {
  const response = await fetch(`${API}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(account),
  })
  if (!response.ok) throw new Error(`login failed: ${response.status}`)
  return ((await response.json()) as { token: string }).token
}

/** A request to the service as `token`; answers the decoded JSON body. */
export async function api_call(
  token: string,
  method: string,
  path: string,
  body?: unknown,
): Promise<unknown> {
  const response = await fetch(`${API}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status}`)
  const text = await response.text()
  return text ? JSON.parse(text) : null
}

/** Saves a full-page screenshot under e2e/artifacts/ for a look by eye. */
export async function screenshot(page: Page, name: string): Promise<string> {
  await mkdir(ARTIFACTS, { recursive: true })
  const path = join(ARTIFACTS, `${name}.png`)
  await page.screenshot({ path, fullPage: true })
  return path
}
