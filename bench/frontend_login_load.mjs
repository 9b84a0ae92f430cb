// Page load to an interactive login screen in Chromium: from the start of
// navigation until the prefilled inputs and the enabled "登录" button are in
// place, with a cold cache each run. Prints the median of the runs.
// Budget: 500 ms. Serves frontend/dist on an ephemeral loopback port.
import { createServer } from 'node:http'
import { createRequire } from 'node:module'
import { readFile, stat } from 'node:fs/promises'
import { extname, join, normalize, resolve, sep } from 'node:path'

const root = resolve(join(import.meta.dirname, '..', 'frontend', 'dist'))
const require = createRequire(join(import.meta.dirname, '..', 'e2e', 'package.json'))
const { chromium } = require('playwright-core')
const RUNS = Number(process.env.BENCH_RUNS ?? 15)
const BUDGET_MS = 500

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
const url = `http://127.0.0.1:${server.address().port}/login`

const browser = await chromium.launch({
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
const times = []
try {
  for (let i = 0; i < RUNS; i++) {
    const context = await browser.newContext()
    const page = await context.newPage()
    await page.goto(url, { waitUntil: 'commit' })
    const handle = await page.waitForFunction(
      () => {
        const button = document.querySelector('.login-box button[type="submit"]')
        const input = document.querySelector('.login-box input')
        return button && !button.disabled && input && input.value !== '' && performance.now()
      },
      undefined,
      { polling: 'raf' },
    )
    times.push(await handle.jsonValue())
    await context.close()
  }
} finally {
  await browser.close()
  server.close()
}
times.sort((a, b) => a - b)
const median = times[Math.floor(times.length / 2)]
console.log(
  `frontend login screen interactive: median ${median.toFixed(0)} ms over ${RUNS} cold loads ` +
    `(min ${times[0].toFixed(0)}, max ${times.at(-1).toFixed(0)}; budget ${BUDGET_MS} ms, ratio ${(median / BUDGET_MS).toFixed(2)})`,
)
