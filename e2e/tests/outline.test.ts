// A plan as a tree in Chromium against the real service: two tasks indented
// under a third with Tab become its children (codes, roll-up, bracket bar),
// the page keeps its bars on one line each, the summary folds, its bar drags
// its subtree along, a reload keeps it, rows are reordered by dragging them,
// and deleting the summary keeps its children.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import {
  WEB,
  api_call,
  api_token,
  createProject,
  login,
  screenshot,
  start_env,
  wait_for_count,
  type Env,
} from '../support/env'

interface Stored {
  id: number
  name: string
  start_date: string
  end_date: string
  parent_id: number | null
  is_summary: boolean
  position: number
}

let env: Env
let page: Page
let token: string
let project_id: number

const row = (name: string) => page.locator('.task-item', { hasText: name })
const codes = () => page.locator('.task-item .wbs-code').allTextContents()
const stored = async (): Promise<Record<string, Stored>> => {
  const list = (await api_call(token, 'GET', `/tasks?project_id=${project_id}`)) as Stored[]
  return Object.fromEntries(list.map((t) => [t.name, t]))
}

beforeAll(async () => {
  env = await start_env()
  page = await env.new_page()
  await login(page)
  await createProject(page, '分组')
  project_id = Number(await page.evaluate(() => localStorage.getItem('gantt_project_id')))
  token = await api_token()
  const plan: [string, string, string][] = [
    ['设计阶段', '2024-01-01', '2024-01-02'],
    ['需求分析', '2024-01-01', '2024-01-05'],
    ['方案评审', '2024-01-08', '2024-01-12'],
    ['开发阶段', '2024-01-15', '2024-01-19'],
  ]
  for (const [name, start_date, end_date] of plan) {
    await api_call(token, 'POST', '/tasks', {
      project_id,
      name,
      start_date,
      end_date,
      progress: 0,
      status: 'in_progress',
    })
  }
  await page.goto(`${WEB}/tasks`)
  await wait_for_count(page, 4)
})

afterAll(async () => {
  await env?.stop()
})

describe('a plan in a tree', () => {
  it('indents the ticked rows under the row above with Tab', async () => {
    // A flat plan shows no outline.
    expect(await page.locator('.outline-mark').count()).toBe(0)
    await row('需求分析').locator('.task-checkbox').click()
    await row('方案评审').locator('.task-checkbox').click()
    await page.keyboard.press('Tab')
    await expect.poll(codes).toEqual(['1', '1.1', '1.2', '2'])
    const tasks = await stored()
    expect(tasks['需求分析']!.parent_id).toBe(tasks['设计阶段']!.id)
    expect(tasks['设计阶段']).toMatchObject({
      is_summary: true,
      start_date: '2024-01-01',
      end_date: '2024-01-12',
    })
    // The roll-up came with the answer: the row shows it without a reload.
    await expect
      .poll(() => row('设计阶段').locator('.task-date').textContent())
      .toBe('2024-01-01 → 2024-01-12')
    await page.locator('.gantt-bar-summary').waitFor()
    await screenshot(page, 'outline')

    // Shift+Tab takes the second one back out, Tab puts it back.
    // Tick 方案评审 alone.
    await row('方案评审').locator('.task-checkbox').click()
    await row('需求分析').locator('.task-checkbox').click()
    await row('方案评审').locator('.task-checkbox').click()
    await page.keyboard.press('Shift+Tab')
    await expect.poll(codes).toEqual(['1', '1.1', '2', '3'])
    await page.keyboard.press('Tab')
    await expect.poll(codes).toEqual(['1', '1.1', '1.2', '2'])
  })

  it('keeps the toolbar and the counters on one line each at 1,400 × 900, the chart 620 px high', async () => {
    expect(page.viewportSize()).toEqual({ width: 1400, height: 900 })
    await page.locator('.expand-all').waitFor()
    const layout = await page.evaluate(() => {
      const box = (e: Element) => e.getBoundingClientRect()
      // The distinct lines that shown elements sit on, ±2 px.
      const lines = (css: string) => {
        const shown = [...document.querySelectorAll(css)].filter((e) => box(e).height > 0)
        const middles = shown.map((e) => box(e).top + box(e).height / 2).sort((a, b) => a - b)
        return middles.filter((y, i) => i === 0 || y - middles[i - 1]! > 2).length
      }
      const title = box(document.querySelector('.page-title')!)
      const buttons = box(document.querySelector('.toolbar-buttons')!)
      return {
        toolbar: lines('.page-title, .toolbar-buttons > *'),
        counters: lines('.summary-card'),
        // The free width between the title and the buttons.
        room: buttons.left - title.right,
        chart: box(document.querySelector('.gantt-wrapper')!).height,
      }
    })
    expect(layout.toolbar).toBe(1)
    expect(layout.counters).toBe(1)
    // The buttons, undo and redo among them, stay clear of the title.
    expect(layout.room).toBeGreaterThan(0)
    expect(layout.chart).toBeGreaterThanOrEqual(620)
    await screenshot(page, 'outline-layout')
  })

  it('folds the summary and drags its bar, moving the subtree', async () => {
    await page.keyboard.press('Escape')
    await row('设计阶段').locator('.outline-toggle').click()
    await expect.poll(codes).toEqual(['1', '2'])
    expect(await page.locator('.gantt-row').count()).toBe(2)
    await screenshot(page, 'outline-folded')

    // The summary's card tells its children.
    await page.locator('.gantt-bar-summary').hover()
    await page.locator('.popover-children', { hasText: '子任务 2 个' }).waitFor()

    const before = await stored()
    const bar = (await page.locator('.gantt-bar-summary').boundingBox())!
    await page.mouse.move(bar.x + bar.width / 2, bar.y + bar.height / 2)
    await page.mouse.down()
    await page.mouse.move(bar.x + bar.width / 2 + bar.width / 2, bar.y + bar.height / 2, {
      steps: 6,
    })
    await page.mouse.up()
    await page.locator('.el-message', { hasText: '已整体移动' }).first().waitFor()
    const after = await stored()
    for (const name of ['需求分析', '方案评审']) {
      expect(after[name]!.start_date > before[name]!.start_date).toBe(true)
    }
    expect(after['设计阶段']!.start_date).toBe(after['需求分析']!.start_date)
    expect(after['设计阶段']!.end_date).toBe(after['方案评审']!.end_date)
    await expect
      .poll(() => row('设计阶段').locator('.task-date').textContent())
      .toBe(`${after['设计阶段']!.start_date} → ${after['设计阶段']!.end_date}`)
    await screenshot(page, 'outline-dragged')
  })

  it('keeps the tree and the fold after a reload', async () => {
    await page.reload()
    await wait_for_count(page, 2, 4)
    expect(await codes()).toEqual(['1', '2'])
    await page.locator('.expand-all').click()
    await expect.poll(codes).toEqual(['1', '1.1', '1.2', '2'])
    await screenshot(page, 'outline-reloaded')
  })

  it('bands a row and its bar together, and reorders rows by their handles in both views', async () => {
    const names = (css: string) => page.locator(css).allTextContents()
    const ids = await stored()
    await row('需求分析').hover()
    expect(await page.locator('.gantt-row.linked-hover').getAttribute('data-id')).toBe(
      String(ids['需求分析']!.id),
    )
    expect(await page.locator('.linked-hover').count()).toBe(2)

    /** Drags a row by its handle to the upper or lower quarter of another row. */
    const drag = async (from: Locator, to: Locator, side: 'above' | 'below') => {
      await from.hover()
      const handle = (await from.locator('.row-handle').boundingBox())!
      const target = (await to.boundingBox())!
      await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2)
      await page.mouse.down()
      const y = target.y + target.height * (side === 'above' ? 0.25 : 0.75)
      await page.mouse.move(target.x + target.width / 2, y, { steps: 5 })
      const line = await page.locator('.drop-line').isVisible()
      await page.mouse.up()
      return line
    }
    expect(await drag(row('方案评审'), row('需求分析'), 'above')).toBe(true)
    await expect
      .poll(() => names('.task-item .task-name'))
      .toEqual(['设计阶段', '方案评审', '需求分析', '开发阶段'])
    expect((await stored())['方案评审']).toMatchObject({ parent_id: ids['设计阶段']!.id, position: 0 })
    await screenshot(page, 'outline-reordered')

    // Into its own subtree: no line, nothing sent.
    expect(await drag(row('设计阶段'), row('需求分析'), 'below')).toBe(false)
    expect((await stored())['设计阶段']!.parent_id).toBeNull()

    await page.locator('.view-switch').getByText('表格').click()
    const grid_row = (name: string) => page.locator('.grid-row', { hasText: name })
    expect(await drag(grid_row('需求分析'), grid_row('方案评审'), 'above')).toBe(true)
    await expect
      .poll(() => names('.grid-row .grid-name'))
      .toEqual(['设计阶段', '需求分析', '方案评审', '开发阶段'])
  })

  it('deletes the summary from the table, keeping its children one level up', async () => {
    await page.locator('.view-switch').getByText('表格').click()
    const grid_codes = () => page.locator('.grid-row .wbs-code').allTextContents()
    await expect.poll(grid_codes).toEqual(['1', '1.1', '1.2', '2'])
    await screenshot(page, 'outline-table')
    await page.locator('.grid-row', { hasText: '设计阶段' }).locator('.col-start').click()
    await page.keyboard.press('Delete')
    await page.getByRole('button', { name: '保留子任务' }).click()
    await expect.poll(grid_codes).toEqual([])
    await wait_for_count(page, 3)
    const names = await page.locator('.grid-row .grid-name').allTextContents()
    expect(names).toEqual(['需求分析', '方案评审', '开发阶段'])
    expect(Object.values(await stored()).every((t) => t.parent_id === null)).toBe(true)
  })
})
