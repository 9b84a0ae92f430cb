// The task table in Chromium against the real service: switched on, its rows
// sit beside their bars before and after scrolling, a cell edits in place
// (a refused value stays with its message), and a reload keeps the view.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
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

let env: Env
let page: Page

const toast = (text: string) => page.locator('.el-message', { hasText: text }).first()
const grid_row = (n: number) => page.locator(`.grid-row[data-row="${n}"]`)

/** For every table row in view: its top and its bar row's top, in page pixels. */
function row_tops(): Promise<[number, number][]> {
  return page.evaluate(() => {
    const body = document.querySelector('.grid-body')!.getBoundingClientRect()
    const out: [number, number][] = []
    for (const row of document.querySelectorAll<HTMLElement>('.grid-row')) {
      const box = row.getBoundingClientRect()
      if (box.bottom <= body.top || box.top >= body.bottom) continue
      const bar = document.querySelector(`.gantt-row[data-row="${row.dataset.row}"]`)
      out.push([box.top, bar ? bar.getBoundingClientRect().top : NaN])
    }
    return out
  })
}

async function expect_aligned(): Promise<void> {
  const tops = await row_tops()
  expect(tops.length).toBeGreaterThan(5)
  for (const [row, bar] of tops) expect(row).toBeCloseTo(bar, 0)
}

beforeAll(async () => {
  env = await start_env()
  page = await env.new_page()
  await login(page)
  await createProject(page, '表格')
  const project_id = Number(await page.evaluate(() => localStorage.getItem('gantt_project_id')))
  const token = await api_token()
  const person = (await api_call(token, 'POST', '/resources', {
    name: '李工',
    role: '',
    project_id,
  })) as { id: number }
  const ids: number[] = []
  // Forty tasks of a working week each (Monday to Friday), every one after the one before.
  for (let i = 0; i < 40; i++) {
    const monday = new Date(Date.UTC(2024, 0, 1 + 7 * i))
    const friday = new Date(Date.UTC(2024, 0, 5 + 7 * i))
    const created = (await api_call(token, 'POST', '/tasks', {
      project_id,
      name: `阶段${i + 1}`,
      start_date: monday.toISOString().slice(0, 10),
      end_date: friday.toISOString().slice(0, 10),
      progress: (i * 7) % 101,
      status: 'in_progress',
      is_milestone: i === 39,
      assignee_id: i % 3 === 0 ? person.id : null,
      dependencies: ids.slice(-1),
    })) as { id: number }
    ids.push(created.id)
  }
  await page.goto(`${WEB}/tasks`)
  await wait_for_count(page, 40)
})

afterAll(async () => {
  await env?.stop()
})

describe('the task table', () => {
  it('puts each row beside its bar, before and after scrolling either pane', async () => {
    await page.locator('.view-switch').getByText('表格').click()
    await grid_row(0).waitFor()
    await expect_aligned()
    expect(await grid_row(1).locator('.col-predecessors').textContent()).toBe('1')
    expect(await grid_row(1).locator('.col-duration').textContent()).toBe('5 天')
    await screenshot(page, 'table')

    // The wheel over the table scrolls the chart, and the chart's the table.
    const body = await page.locator('.grid-body').boundingBox()
    await page.mouse.move(body!.x + 40, body!.y + 100)
    await page.mouse.wheel(0, 600)
    await expect
      .poll(() => page.locator('.gantt-container').evaluate((el) => el.scrollTop))
      .toBe(600)
    await expect_aligned()
    const chart = await page.locator('.gantt-container').boundingBox()
    await page.mouse.move(chart!.x + 200, chart!.y + 200)
    await page.mouse.wheel(0, 10_000)
    await expect.poll(() => page.locator('.grid-row[data-row="39"]').isVisible()).toBe(true)
    await expect_aligned()
    await screenshot(page, 'table-end')
  })

  it('edits a cell in place: a refused value keeps its message, Esc cancels, F2 and Enter save', async () => {
    const end = grid_row(39).locator('.col-end')
    await end.dblclick()
    const field = end.locator('input')
    await field.fill('2020-01-01')
    await field.press('Enter')
    await expect
      .poll(() => end.locator('.cell-error').textContent())
      .toBe('结束日期不能早于开始日期')
    await screenshot(page, 'table-refused')
    await field.press('Escape')
    await expect.poll(() => field.count()).toBe(0)

    // F2 opens the cell last clicked on the current row.
    const name = grid_row(38).locator('.col-name')
    await name.click()
    await page.keyboard.press('F2')
    await name.locator('input').fill('验收评审')
    await name.locator('input').press('Enter')
    await toast('已更新').waitFor()
    await expect.poll(() => name.locator('.grid-name').textContent()).toBe('验收评审')
  })

  it('keeps the view, the hidden columns and the width after a reload', async () => {
    await page.locator('.column-menu').click()
    await page.locator('.choose-duration').click()
    await expect.poll(() => page.locator('.grid-head-cell.col-duration').count()).toBe(0)
    await screenshot(page, 'table-columns')
    await page.keyboard.press('Escape')
    const divider = (await page.locator('.pane-divider').boundingBox())!
    const before = (await page.locator('.task-panel').boundingBox())!.width
    await page.mouse.move(divider.x + 3, divider.y + 200)
    await page.mouse.down()
    await page.mouse.move(divider.x + 83, divider.y + 200, { steps: 4 })
    await page.mouse.up()
    const width = (await page.locator('.task-panel').boundingBox())!.width
    expect(width).toBeCloseTo(before + 80, 0)

    await page.reload()
    await wait_for_count(page, 40)
    await page.locator('.grid-name', { hasText: '验收评审' }).waitFor()
    expect(await page.locator('.task-item').count()).toBe(0)
    expect(await page.locator('.grid-head-cell.col-duration').count()).toBe(0)
    expect((await page.locator('.task-panel').boundingBox())!.width).toBeCloseTo(width, 0)
    await expect_aligned()
  })
})
