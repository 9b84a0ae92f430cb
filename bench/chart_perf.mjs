#!/usr/bin/env node
// Chart timings in Chromium with a large project (2,000 tasks, 3,000 links
// unless told): the first bar drawn after the data arrives, a drag frame with
// arrows shown (pointer move to painted frame; each 1-day move changes the
// task's dates), a wheel zoom step, a frame of vertical scrolling, and the
// JavaScript heap once the project is drawn. Prints medians (and the drag's
// 90th percentile) of the renderer's main-thread CPU time and of the wall
// time against the budgets; exits 1 when a CPU figure is over its budget.
//
// Usage: node bench/chart_perf.mjs [tasks] [links]
// A peer, an open Gantt library (bench/reference, installed with
// `npm ci --prefix bench/reference`; never part of the shipped interface), is
// timed in the same browser with the same tasks, the pages taking turns step
// by step, and its figures are printed beside ours with the ratio. It is left
// out when it is not installed, or with CHART_PEER=0.
// With CHART_PROFILE=1 the drag, wheel and scroll phases are also sampled by
// the JavaScript profiler and the functions with the most self time are
// listed; with CHART_TRACE=1 they are traced instead and the main thread's
// time is listed by kind of work (script, style, layout, paint); with
// CHART_TRACE_OUT=<prefix> the traces are also written to <prefix>-<phase>.json
// (the DevTools performance panel loads them).
// With CHART_PHASES=drag,scroll (any of load, drag, wheel, scroll) only those
// phases are timed (the project is loaded once all the same).
// With CHART_REFERENCE=<git revision> the same timing page is also built from
// that revision's interface and timed in the same browser, likewise, so a
// noisy machine slows all pages alike. The revision runs this tree's timing
// page (workspace/bench, chart/bench) on its own interface, so both pages are
// driven alike.
// With CHART_PAGE=tasks the whole task page is timed (counters, filters,
// list and chart in 1400 × 900) instead of the chart alone; the peer then
// shows its grid beside its chart.
import { createRequire } from 'node:module'
import { execFileSync } from 'node:child_process'
import {
  cpSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'

const here = path.dirname(fileURLToPath(import.meta.url))
const frontend = path.resolve(here, '../frontend')
const e2e = path.resolve(here, '../e2e')
const TASKS = Number(process.argv[2] ?? 2000)
const LINKS = Number(process.argv[3] ?? 3000)
const BUDGET = {
  first_paint: TASKS >= 100000 ? 1500 : 800,
  drag: 8,
  drag_p90: 16,
  wheel: 50,
  scroll: 5,
  heap_mb: 100,
}
const LOADS = TASKS >= 100000 ? 3 : 5

const from_frontend = createRequire(path.join(frontend, 'package.json'))
const from_e2e = createRequire(path.join(e2e, 'package.json'))
const vite = await import(pathToFileURL(from_frontend.resolve('vite')).href)
const playwright = await import(pathToFileURL(from_e2e.resolve('playwright-core')).href)
const chromium = playwright.chromium ?? playwright.default.chromium

const PROFILE = process.env.CHART_PROFILE === '1'
const TRACE = process.env.CHART_TRACE === '1'
const REFERENCE = process.env.CHART_REFERENCE ?? ''
const WHOLE_PAGE = process.env.CHART_PAGE === 'tasks'
const PHASES = new Set((process.env.CHART_PHASES ?? 'load,drag,wheel,scroll').split(','))
const peer_dir = path.join(here, 'reference')
const peer_library = path.join(peer_dir, 'node_modules/dhtmlx-gantt/codebase')
const PEER = process.env.CHART_PEER !== '0' && existsSync(peer_library)
const temp = mkdtempSync(path.join(tmpdir(), 'chart-bench-'))

/** Builds the timing page from an interface tree into `out`. */
async function build(root, out) {
  await vite.build({
    root,
    configFile: path.join(root, 'vite.config.ts'),
    base: '/',
    logLevel: 'warn',
    build: {
      outDir: out,
      emptyOutDir: true,
      minify: PROFILE ? false : undefined,
      rollupOptions: {
        input: path.join(root, 'workspace/bench/chart_harness.html'),
      },
    },
  })
}

/** The interface of a git revision, unpacked beside ours and using our packages. */
function checkout(revision) {
  const dir = path.join(temp, 'reference')
  mkdirSync(dir)
  const archive = execFileSync('git', ['archive', revision, 'frontend'], {
    cwd: path.resolve(here, '..'),
    maxBuffer: 1 << 30,
  })
  execFileSync('tar', ['-x', '-C', dir], { input: archive })
  for (const part of ['workspace/bench', 'chart/bench'])
    cpSync(path.join(frontend, part), path.join(dir, 'frontend', part), {
      recursive: true,
    })
  symlinkSync(path.join(frontend, 'node_modules'), path.join(dir, 'frontend/node_modules'))
  return path.join(dir, 'frontend')
}

const median = (v) => {
  const s = [...v].sort((a, b) => a - b)
  const m = s.length >> 1
  return Math.round((s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2) * 100) / 100
}
const p90 = (v) => {
  const s = [...v].sort((a, b) => a - b)
  return Math.round(s[Math.min(s.length - 1, Math.floor(s.length * 0.9))] * 100) / 100
}
const summary = (samples, of = median) =>
  samples.length === 0
    ? null
    : {
        wall: of(samples.map((s) => s.wall)),
        cpu: of(samples.map((s) => s.cpu)),
      }

/** One timing page in its own tab, with its renderer's CPU clock. */
async function open_page(browser, dir, entry = 'workspace/bench/chart_harness.html') {
  const viewport = WHOLE_PAGE ? { width: 1400, height: 900 } : { width: 1280, height: 800 }
  const page = await browser.newPage({ viewport })
  const types = {
    '.html': 'text/html',
    '.js': 'text/javascript',
    '.css': 'text/css',
  }
  await page.route('http://bench.local/**', (route) => {
    const name = new URL(route.request().url()).pathname
    // The peer's page takes the library's files from its package.
    const file = path.join(
      dir === peer_dir && name.startsWith('/dhtmlxgantt') ? peer_library : dir,
      name,
    )
    route.fulfill({
      body: readFileSync(file),
      contentType: types[path.extname(file)] ?? 'application/octet-stream',
    })
  })
  page.on('pageerror', (e) => console.error('page error:', e.message))
  await page.goto(`http://bench.local/${entry}${WHOLE_PAGE ? '?page=tasks' : ''}`)
  await page.waitForFunction(() => window.chart_bench !== undefined)

  // Main-thread CPU time of the renderer (CDP "ThreadTime") is measured
  // beside the wall time: on a shared, loaded machine the wall time mostly
  // shows waiting for a core, the CPU time shows the chart's own work.
  const cdp = await page.context().newCDPSession(page)
  await cdp.send('Performance.enable')
  const cpu = async () =>
    (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value *
    1000
  if (PROFILE) {
    await cdp.send('Profiler.enable')
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 })
  }
  async function timed(fn, arg) {
    const c0 = await cpu()
    const wall = await page.evaluate(fn, arg)
    return { wall, cpu: (await cpu()) - c0 }
  }
  const profiled = async (name, phase) => {
    if (TRACE) return traced(name, phase)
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
  // The renderer main thread's time by kind of work (script, style, layout,
  // paint...), from a performance trace of the phase.
  const traced = async (name, phase) => {
    const events = []
    const collect = ({ value }) => events.push(...value)
    cdp.on('Tracing.dataCollected', collect)
    await cdp.send('Tracing.start', {
      categories: 'devtools.timeline,disabled-by-default-devtools.timeline',
      transferMode: 'ReportEvents',
    })
    // The trace holds every tab's renderer; this page's main thread is the
    // one that records the mark.
    await page.evaluate(() => console.timeStamp('chart-bench-page'))
    await phase()
    const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve))
    await cdp.send('Tracing.end')
    await done
    cdp.off('Tracing.dataCollected', collect)
    if (process.env.CHART_TRACE_OUT)
      writeFileSync(`${process.env.CHART_TRACE_OUT}-${name}.json`, JSON.stringify(events))
    const main = events.find(
      (e) => e.name === 'TimeStamp' && e.args?.data?.message === 'chart-bench-page',
    )
    const by_name = new Map()
    for (const e of events) {
      if (e.ph !== 'X' || e.pid !== main?.pid || e.tid !== main?.tid || !e.dur) continue
      const [ms, n] = by_name.get(e.name) ?? [0, 0]
      by_name.set(e.name, [ms + e.dur / 1000, n + 1])
    }
    console.log(`trace ${name}: main-thread ms and count by event (nested events counted in each)`)
    for (const [key, [ms, n]] of [...by_name].sort((a, b) => b[1][0] - a[1][0]).slice(0, 20))
      console.log(`  ${ms.toFixed(1).padStart(8)} ${String(n).padStart(6)}  ${key}`)
  }
  /** The JavaScript heap in use after a full collection, in MB. */
  const heap = async () => {
    await cdp.send('HeapProfiler.collectGarbage')
    const used = (await cdp.send('Performance.getMetrics')).metrics.find(
      (m) => m.name === 'JSHeapUsedSize',
    )
    return Math.round((used.value / 2 ** 20) * 10) / 10
  }
  return { page, timed, profiled, heap }
}

try {
  const ours_dir = path.join(temp, 'ours')
  await build(frontend, ours_dir)
  const reference_dir = path.join(temp, 'reference-build')
  if (REFERENCE) await build(checkout(REFERENCE), reference_dir)

  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--disable-gpu-vsync', '--disable-frame-rate-limit', '--no-sandbox'],
  })
  const pages = [{ name: 'ours', ...(await open_page(browser, ours_dir)) }]
  if (REFERENCE)
    pages.push({
      name: REFERENCE,
      ...(await open_page(browser, reference_dir)),
    })
  if (PEER) {
    const peer = {
      name: 'peer',
      peer: true,
      ...(await open_page(browser, peer_dir, 'page.html')),
    }
    // The peer is handed our project's very records.
    const records = await pages[0].page.evaluate(
      ([t, l]) => JSON.stringify(window.chart_bench.data(t, l)),
      [TASKS, LINKS],
    )
    await peer.page.evaluate((json) => window.chart_bench.keep(json), records)
    pages.push(peer)
  }
  // Every phase gives each page its turn at every step.
  const each = async (step) => {
    for (const p of pages) await step(p)
  }
  const samples = pages.map(() => ({
    first_plain: [],
    first_arrows: [],
    drag: [],
    drag_far: [],
    wheel: [],
    scroll: [],
    heap: [],
  }))
  const into = (p) => samples[pages.indexOf(p)]

  const load = (p, arrows) =>
    p.timed(([t, l, a]) => window.chart_bench.load(t, l, a), [TASKS, LINKS, arrows])
  if (PHASES.has('load')) {
    for (let k = 0; k < LOADS; k++) {
      await each(async (p) => into(p).first_plain.push(await load(p, false)))
      await each(async (p) => into(p).first_arrows.push(await load(p, true)))
    }
    await each(async (p) => {
      const mb = await p.heap()
      into(p).heap.push({ cpu: mb, wall: mb })
    })
  } else await each((p) => load(p, true))
  // Arrows are shown from here on; the dragged row is an ordinary task in the
  // middle, and the later phases start from the view of the drag.
  const row = Math.floor(TASKS / 2) + 1
  await each((p) => p.page.evaluate((r) => window.chart_bench.drag_start(r), row))
  if (PHASES.has('drag')) {
    const move = (p, days) => p.timed((d) => window.chart_bench.drag_move(d), days)
    await pages[0].profiled('drag', async () => {
      for (let k = 1; k <= 60; k++) await each(async (p) => into(p).drag.push(await move(p, k % 2)))
      for (let k = 1; k <= 20; k++)
        await each(async (p) => into(p).drag_far.push(await move(p, k % 2 ? 20 : -20)))
    })
  }
  await each((p) => p.page.evaluate(() => window.chart_bench.drag_end()))
  if (PHASES.has('wheel')) {
    const wheel = (p, delta) => p.timed((d) => window.chart_bench.wheel_step(d), delta)
    await pages[0].profiled('wheel', async () => {
      for (let k = 0; k < 20; k++)
        await each(async (p) => !p.peer && into(p).wheel.push(await wheel(p, k % 2 ? 100 : -100)))
    })
  }
  if (PHASES.has('scroll')) {
    // Three rows a frame, down and back up.
    const scroll = (p, step) => p.timed((d) => window.chart_bench.scroll_step(d), step)
    await pages[0].profiled('scroll', async () => {
      for (let k = 0; k < 60; k++)
        await each(async (p) => into(p).scroll.push(await scroll(p, k < 30 ? 150 : -150)))
    })
  }
  await browser.close()

  const rows = [
    [`first bar, arrows hidden (median of ${LOADS})`, 'first_plain', BUDGET.first_paint],
    [`first bar, arrows shown (median of ${LOADS})`, 'first_arrows', BUDGET.first_paint],
    ['drag frame, 1-day moves, arrows shown (median of 60)', 'drag', BUDGET.drag],
    ['drag frame, 1-day moves, 90th percentile', 'drag', BUDGET.drag_p90, p90],
    ['drag frame, 20-day moves, arrows shown (median of 20)', 'drag_far', BUDGET.drag],
    ['wheel zoom step, arrows shown (median of 20)', 'wheel', BUDGET.wheel],
    ['scroll frame, 3 rows (median of 60)', 'scroll', BUDGET.scroll],
    ['JS heap after drawing, MB', 'heap', BUDGET.heap_mb],
  ]
  const what = WHOLE_PAGE ? 'whole task page' : 'chart alone'
  console.log(`chart bench: ${TASKS} tasks, ${LINKS} links, ${what}, Chromium; milliseconds`)
  const others = pages.slice(1)
  const head = others
    .map(
      (p) =>
        `  ${`${p.name} cpu`.padStart(10)} ${`${p.name} wall`.padStart(10)} ${'ratio'.padStart(6)}`,
    )
    .join('')
  console.log(`  ${''.padEnd(56)} ${'cpu'.padStart(8)} ${'wall'.padStart(8)}  budget     ${head}`)
  let over = false
  for (const [name, key, budget, of] of rows) {
    const value = summary(samples[0][key], of)
    if (!value) continue
    const ok = value.cpu <= budget
    over ||= !ok
    let line = `  ${name.padEnd(56)} ${String(value.cpu).padStart(8)} ${String(value.wall).padStart(8)}  ${String(budget).padEnd(5)}${ok ? 'ok  ' : 'OVER'}`
    for (const p of others) {
      const ref = summary(samples[pages.indexOf(p)][key], of)
      const ratio = ref && ref.cpu > 0 ? (value.cpu / ref.cpu).toFixed(2) : '-'
      line += `  ${String(ref?.cpu ?? '-').padStart(10)} ${String(ref?.wall ?? '-').padStart(10)} ${ratio.padStart(6)}`
    }
    console.log(line)
  }
  const load_avg = (await import('node:os')).loadavg()[0].toFixed(1)
  const against = others.length
    ? `; ratio = ours / ${others.map((p) => (p.peer ? 'peer (dhtmlx-gantt)' : p.name)).join(', ')}`
    : '; no peer: npm ci --prefix bench/reference'
  console.log(
    `  (host load average ${load_avg}; the budget is checked against the cpu column${against})`,
  )
  process.exitCode = over ? 1 : 0
} finally {
  rmSync(temp, { recursive: true, force: true })
}
