// Page load to an interactive login screen in Chromium: from the start of
// navigation until the prefilled inputs and the enabled "登录" button are in
// place, with a cold cache each run. Prints the median of the runs.
// Budget: 500 ms. Serves frontend/dist (or $GANTT_WEB_ROOT) on an ephemeral loopback port.
// Wall-clock figures swell with the machine's load; the renderer's main-thread CPU time
// is printed beside them as the steadier one.
import { availableParallelism, loadavg } from 'node:os'
import {
  default_web_root,
  launch_chromium,
  login_interactive,
  serve_login_page,
} from './login_page.mjs'

const RUNS = Number(process.env.BENCH_RUNS ?? 15)
const BUDGET_MS = 500

const { server, url } = await serve_login_page(default_web_root())
const browser = await launch_chromium()
const interactive = []
const loaded = []
const busy = []
try {
  for (let i = 0; i < RUNS; i++) {
    const context = await browser.newContext()
    const page = await context.newPage()
    const cdp = await context.newCDPSession(page)
    await cdp.send('Performance.enable')
    const login = await login_interactive(page)
    await page.goto(url, { waitUntil: 'commit' })
    interactive.push(await login.at)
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
