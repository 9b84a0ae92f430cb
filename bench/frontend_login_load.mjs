// Page load to an interactive login screen in Chromium: from the start of
// navigation until the prefilled inputs and the enabled "登录" button are in
// place, with a cold cache each run. Prints the median of the runs.
// Budget: 500 ms. Serves frontend/dist on an ephemeral loopback port.
// Wall-clock figures swell with the machine's load; the renderer's main-thread CPU time
// is printed beside them as the steadier one.
import { createServer } from 'node:http'
import { createRequire } from 'node:module'
import { readFile, stat } from 'node:fs/promises'
import { availableParallelism, loadavg } from 'node:os'
import { extname, join, normalize, resolve, sep } from 'node:path'

const root = resolve(
  process.env.GANTT_WEB_ROOT ?? join(import.meta.dirname, '..', 'frontend', 'dist'),
)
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
const interactive = []
const loaded = []
const busy = []
try {
  for (let i = 0; i < RUNS; i++) {
    const context = await browser.newContext()
    const page = await context.newPage()
    const cdp = await context.newCDPSession(page)
    await cdp.send('Performance.enable')
    // The page reports the moment itself, from its first frame on; polling from
    // here would put the driver's own scripts on the page's main thread.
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
    await page.goto(url, { waitUntil: 'commit' })
    interactive.push(Number((await reported).text().split(' ')[1]))
    const { metrics } = await cdp.send('Performance.getMetrics')
    busy.push(metrics.find((m) => m.name === 'ThreadTime').value * 1000)
    loaded.push(
      await page.evaluate(
        () => performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
      ),
    )
    await context.close()
  }
} finally {
  await browser.close()
  server.close()
}

const sorted = (list) => [...list].sort((a, b) => a - b)
const median = (list) => sorted(list)[Math.floor(list.length / 2)]
const ms = (value) => `${value.toFixed(0)} ms`
const m = median(interactive)
console.log(
  `frontend login screen interactive: median ${ms(m)} over ${RUNS} cold loads ` +
    `(min ${ms(sorted(interactive)[0])}, max ${ms(sorted(interactive).at(-1))}; ` +
    `budget ${BUDGET_MS} ms, ratio ${(m / BUDGET_MS).toFixed(2)})`,
)
console.log(`  DOMContentLoaded end: median ${ms(median(loaded))}`)
console.log(`  renderer main-thread CPU time: median ${ms(median(busy))}`)
console.log(`  load average ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores`)
