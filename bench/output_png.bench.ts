// PNG export of the chart: a 500-task project in a 1400 × 700 chart area,
// timed from the menu click to the download in Chromium. Budget: 1.5 s.
// Prints the median and the spread of the runs; asserts nothing.
import type { Page } from 'playwright-core'
import { WEB, api_call, api_token, login, start_env, type Env } from '../e2e/support/env'

const TASKS = 500
const RUNS = 7
const AREA = { width: 1400, height: 700 }
const BUDGET_MS = 1500

const iso = (d: Date): string => d.toISOString().slice(0, 10)

let env: Env

beforeAll(async () => {
  env = await start_env()
})
afterAll(async () => {
  await env?.stop()
})

async function seed(): Promise<{ id: number; name: string; color: string }> {
  const token = await api_token()
  const project = (await api_call(token, 'POST', '/projects', {
    name: '输出基准',
    description: '',
    color: '#6366f1',
  })) as { id: number; name: string; color: string }
  const base = new Date()
  base.setUTCDate(base.getUTCDate() - 30)
  const statuses = ['not_started', 'in_progress', 'completed', 'delayed']
  for (let i = 0; i < TASKS; i++) {
    const start = new Date(base)
    start.setUTCDate(base.getUTCDate() + (i % 60))
    const end = new Date(start)
    end.setUTCDate(start.getUTCDate() + 2 + (i % 9))
    await api_call(token, 'POST', '/tasks', {
      name: `任务 ${i + 1}`,
      start_date: iso(start),
      end_date: iso(end),
      progress: (i * 7) % 101,
      status: statuses[i % 4],
      notes: '',
      is_milestone: i % 25 === 0,
      assignee_id: null,
      color: '#6366f1',
      dependencies: [],
      project_id: project.id,
    })
  }
  return project
}

/** Resizes the window until the chart area is exactly AREA. */
async function fit_chart_area(page: Page): Promise<void> {
  for (let attempt = 0; attempt < 3; attempt++) {
    const box = await page.locator('.gantt-container').evaluate((el) => {
      const r = el.getBoundingClientRect()
      return { width: r.width, height: r.height }
    })
    if (Math.round(box.width) === AREA.width && Math.round(box.height) === AREA.height) return
    const viewport = page.viewportSize()!
    await page.setViewportSize({
      width: viewport.width + AREA.width - Math.round(box.width),
      height: viewport.height + AREA.height - Math.round(box.height),
    })
  }
}

it(`PNG export of a ${TASKS}-task chart in a ${AREA.width} × ${AREA.height} area`, async () => {
  const project = await seed()
  const context = await env.browser.newContext({ viewport: { width: 1900, height: 1100 } })
  const page = await context.newPage()
  await login(page)
  await page.evaluate((p) => {
    localStorage.setItem('gantt_project_id', String(p.id))
    localStorage.setItem('gantt_project_name', p.name)
    localStorage.setItem('gantt_project_color', p.color)
  }, project)
  await page.goto(`${WEB}/tasks`)
  await page.locator('.gantt-container .gantt-row').nth(TASKS - 1).waitFor({ state: 'attached' })
  await fit_chart_area(page)
  await page.getByRole('button', { name: '🔗 显示依赖' }).click()

  const times: number[] = []
  for (let run = 0; run <= RUNS; run++) {
    await page.getByRole('button', { name: '📤 导出' }).click()
    const item = page.getByRole('menuitem', { name: '🖼️ 导出 PNG 图片' })
    await item.waitFor()
    const download = page.waitForEvent('download')
    const started = Date.now()
    await item.click()
    await download
    const elapsed = Date.now() - started
    if (run > 0) times.push(elapsed) // the first run also loads the renderer
    else console.log(`first export (renderer loaded on demand): ${elapsed} ms`)
    await page.locator('.export-progress-dialog').waitFor({ state: 'hidden' })
  }
  times.sort((a, b) => a - b)
  const median = times[Math.floor(times.length / 2)]!
  const box = await page.locator('.gantt-container').evaluate((el) => el.getBoundingClientRect())
  console.log(
    `output_png: ${TASKS} tasks, area ${Math.round(box.width)} × ${Math.round(box.height)}, ` +
      `${RUNS} runs: median ${median} ms, min ${times[0]} ms, max ${times[times.length - 1]} ms ` +
      `(budget ${BUDGET_MS} ms, ratio ${(median / BUDGET_MS).toFixed(2)})`,
  )
  await context.close()
})
