// What the frontend benches share: the built interface served on an ephemeral
// loopback port with the history fallback, the Chromium they drive, and the
// moment the login screen is interactive (prefilled inputs and an enabled
// "登录" button), as the page itself reports it.
import { createServer } from 'node:http'
import { createRequire } from 'node:module'
import { readFile, stat } from 'node:fs/promises'
import { extname, join, normalize, resolve, sep } from 'node:path'

const require = createRequire(join(import.meta.dirname, '..', 'e2e', 'package.json'))
const { chromium } = require('playwright-core')

export const default_web_root = () =>
  resolve(process.env.GANTT_WEB_ROOT ?? join(import.meta.dirname, '..', 'frontend', 'dist'))

/** Serves `root`; answers the server and the login screen's address. */
export async function serve_login_page(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' }
  const index = await readFile(join(root, 'index.html'))
  const server = createServer(async (req, res) => {
    try {
      const file = normalize(join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname)))
      if (!file.startsWith(root + sep) || !(await stat(file)).isFile()) throw new Error()
      res.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' })
      res.end(await readFile(file))
    } catch {
      res.writeHead(200, { 'Content-Type': 'text/html' }).end(index)
    }
  })
  await new Promise((r) => server.listen(0, '127.0.0.1', r))
  return { server, url: `http://127.0.0.1:${server.address().port}/login` }
}

export const launch_chromium = () =>
  chromium.launch({
    executablePath: process.env.GANTT_CHROMIUM ?? '/usr/bin/chromium',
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

/**
 * Call before navigating `page`; `at` then gives the page's own time (ms since
 * the navigation began) at which the login screen became interactive. The page
 * checks on every frame and reports it itself; polling from here would put
 * the driver's own scripts on the page's main thread during the load.
 */
export async function login_interactive(page) {
  await page.addInitScript(() => {
    const check = () => {
      const button = document.querySelector('.login-box button[type="submit"]')
      const input = document.querySelector('.login-box input')
      if (button && !button.disabled && input && input.value !== '')
        console.log(`interactive ${performance.now()}`)
      else requestAnimationFrame(check)
    }
    requestAnimationFrame(check)
  })
  const reported = page.waitForEvent('console', (m) => m.text().startsWith('interactive '))
  return { at: reported.then((message) => Number(message.text().split(' ')[1])) }
}
