#!/usr/bin/env node
// Chart timings in Chromium with a large project (2,000 tasks, 3,000 links):
// first paint after the data arrives, a drag preview frame with arrows shown
// (pointer move to painted frame), and a wheel zoom step. Prints medians of
// the renderer's main-thread CPU time and of the wall time against the
// budgets; exits 1 when a CPU median is over its budget.
//
// Usage: node bench/chart_perf.mjs [tasks] [links]
// With CHART_PROFILE=1 the drag and wheel phases are also sampled by the
// JavaScript profiler and the functions with the most self time are listed.
import { createRequire } from 'node:module'
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'

const here = path.dirname(fileURLToPath(import.meta.url))
const frontend = path.resolve(here, '../frontend')
const e2e = path.resolve(here, '../e2e')
const TASKS = Number(process.argv[2] ?? 2000)
const LINKS = Number(process.argv[3] ?? 3000)
const BUDGET = { first_paint: 800, drag: 16, wheel: 50 }

const from_frontend = createRequire(path.join(frontend, 'package.json'))
const from_e2e = createRequire(path.join(e2e, 'package.json'))
const vite = await import(pathToFileURL(from_frontend.resolve('vite')).href)
const playwright = await import(pathToFileURL(from_e2e.resolve('playwright-core')).href)
const chromium = playwright.chromium ?? playwright.default.chromium

const out = mkdtempSync(path.join(tmpdir(), 'chart-bench-'))
try {
  await vite.build({
    root: frontend,
    configFile: path.join(frontend, 'vite.config.ts'),
    base: '/',
    logLevel: 'warn',
    build: {
      outDir: out,
      emptyOutDir: true,
      minify: process.env.CHART_PROFILE === '1' ? false : undefined,
      rollupOptions: { input: path.join(frontend, 'workspace/bench/chart_harness.html') },
    },
  })

  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--disable-gpu-vsync', '--disable-frame-rate-limit', '--no-sandbox'],
  })
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' }
  await page.route('http://bench.local/**', (route) => {
    const file = path.join(out, new URL(route.request().url()).pathname)
    route.fulfill({ body: readFileSync(file), contentType: types[path.extname(file)] ?? 'application/octet-stream' })
  })
  page.on('pageerror', (e) => console.error('page error:', e.message))
  await page.goto('http://bench.local/workspace/bench/chart_harness.html')
  await page.waitForFunction(() => window.chart_bench !== undefined)

  // Main-thread CPU time of the renderer (CDP "ThreadTime") is measured
  // beside the wall time: on a shared, loaded machine the wall time mostly
  // shows waiting for a core, the CPU time shows the chart's own work.
  const cdp = await page.context().newCDPSession(page)
  await cdp.send('Performance.enable')
  const cpu = async () =>
    (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value * 1000
  const PROFILE = process.env.CHART_PROFILE === '1'
  if (PROFILE) {
    await cdp.send('Profiler.enable')
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 })
  }
  const profiled = async (name, phase) => {
    if (!PROFILE) return phase()
    await cdp.send('Profiler.start')
    await phase()
    const { profile } = await cdp.send('Profiler.stop')
    const self = new Map()
    const dt = profile.timeDeltas
    const by_id = new Map(profile.nodes.map((n) => [n.id, n]))
    profile.samples.forEach((id, k) => {
      const f = by_id.get(id).callFrame
      const key = `${f.functionName || '(anon)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}`
      self.set(key, (self.get(key) ?? 0) + (dt[k] ?? 0) / 1000)
    })
    const total = [...self.values()].reduce((a, b) => a + b, 0)
    console.log(`profile ${name}: ${total.toFixed(0)} ms sampled`)
    for (const [key, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25))
      console.log(`  ${ms.toFixed(1).padStart(8)}  ${key}`)
  }
  async function timed(fn, arg) {
    const c0 = await cpu()
    const wall = await page.evaluate(fn, arg)
    return { wall, cpu: (await cpu()) - c0 }
  }
  const median = (v) => {
    const s = [...v].sort((a, b) => a - b)
    const m = s.length >> 1
    return Math.round((s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2) * 100) / 100
  }
  const summary = (samples) => ({
    wall: median(samples.map((s) => s.wall)),
    cpu: median(samples.map((s) => s.cpu)),
  })

  const load = (arrows) => timed(([t, l, a]) => window.chart_bench.load(t, l, a), [TASKS, LINKS, arrows])
  const first_plain = []
  const first_arrows = []
  for (let k = 0; k < 5; k++) {
    first_plain.push(await load(false))
    first_arrows.push(await load(true))
  }
  // Arrows are shown from here on; the dragged row is an ordinary task in the middle.
  const row = Math.floor(TASKS / 2) + 1
  await page.evaluate((r) => window.chart_bench.drag_start(r), row)
  const drag = []
  const drag_far = []
  await profiled('drag', async () => {
    for (let k = 1; k <= 60; k++) drag.push(await timed((d) => window.chart_bench.drag_move(d), k % 2))
    for (let k = 1; k <= 20; k++)
      drag_far.push(await timed((d) => window.chart_bench.drag_move(d), k % 2 ? 20 : -20))
  })
  await page.evaluate(() => window.chart_bench.drag_end())
  const wheel = []
  await profiled('wheel', async () => {
    for (let k = 0; k < 20; k++) wheel.push(await timed((d) => window.chart_bench.wheel_step(d), k % 2 ? 100 : -100))
  })
  await browser.close()

  const rows = [
    ['first paint, arrows hidden (median of 5)', summary(first_plain), BUDGET.first_paint],
    ['first paint, arrows shown (median of 5)', summary(first_arrows), BUDGET.first_paint],
    ['drag frame, 1-day moves, arrows shown (median of 60)', summary(drag), BUDGET.drag],
    ['drag frame, 20-day moves, arrows shown (median of 20)', summary(drag_far), BUDGET.drag],
    ['wheel zoom step, arrows shown (median of 20)', summary(wheel), BUDGET.wheel],
  ]
  console.log(`chart bench: ${TASKS} tasks, ${LINKS} links, Chromium; milliseconds`)
  console.log(`  ${''.padEnd(56)} ${'cpu'.padStart(8)} ${'wall'.padStart(8)}  budget`)
  let over = false
  for (const [name, value, budget] of rows) {
    const ok = value.cpu <= budget
    over ||= !ok
    console.log(
      `  ${name.padEnd(56)} ${String(value.cpu).padStart(8)} ${String(value.wall).padStart(8)}  ${budget} ${ok ? 'ok' : 'OVER'}`,
    )
  }
  const load_avg = (await import('node:os')).loadavg()[0].toFixed(1)
  console.log(`  (host load average ${load_avg}; the budget is checked against the cpu column)`)
  process.exitCode = over ? 1 : 0
} finally {
  rmSync(out, { recursive: true, force: true })
}
