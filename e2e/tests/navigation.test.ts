// Getting around the task workspace in Chromium against the real service:
// the chart opens on today, the keyboard walks, ticks, copies and pastes,
// the list and the chart scroll together, and the chart gets the room.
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

function day(offset: number): string {
  const d = new Date()
  d.setDate(d.getDate() + offset)
  const pad = (n: number) => String(n).padStart(2, '0')
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
}

const toast = (text: string) => page.locator('.el-message', { hasText: text }).first()
const current = () => page.locator('.task-item.current .task-name').textContent()
const container = () => page.locator('.gantt-container')

/** Whether the today line lies inside the chart's visible width. */
const today_in_view = () =>
  container().evaluate((el) => {
    const line = el.querySelector<HTMLElement>('.today-line')
    if (!line) return false
    const x = line.offsetLeft
    return x >= el.scrollLeft && x <= el.scrollLeft + el.clientWidth
  })

beforeAll(async () => {
  env = await start_env()
  page = await env.new_page()
  await login(page)
  await createProject(page, '导航')
  const project_id = Number(await page.evaluate(() => localStorage.getItem('gantt_project_id')))
  const token = await api_token()
  // Forty tasks from ten weeks ago to ten weeks ahead: today lies far from the start.
  for (let i = 0; i < 40; i++) {
    await api_call(token, 'POST', '/tasks', {
      project_id,
      name: `步骤${i + 1}`,
      start_date: day(-70 + i * 3),
      end_date: day(-67 + i * 3),
      progress: 0,
      status: 'not_started',
      dependencies: [],
    })
  }
  await page.goto(`${WEB}/tasks`)
  await wait_for_count(page, 40)
})

afterAll(async () => {
  await env?.stop()
})

describe('getting around the workspace', () => {
  it('opens the chart on today, gives it the room, and goes back to today on "今天"', async () => {
    await expect.poll(today_in_view).toBe(true)
    expect(await container().evaluate((el) => el.scrollLeft)).toBeGreaterThan(0)
    const chart = await page.locator('.gantt-wrapper').boundingBox()
    expect(chart!.height).toBeGreaterThanOrEqual(620)

    await container().evaluate((el) => (el.scrollLeft = 0))
    await expect.poll(today_in_view).toBe(false)
    await page.getByRole('button', { name: '今天', exact: true }).click()
    await expect.poll(today_in_view).toBe(true)
  })

  it('walks, ticks, copies and pastes by keyboard; the copy is current and in view', async () => {
    await page.locator('.task-item', { hasText: '步骤1' }).first().click()
    await page.locator('.el-dialog.task-editor').waitFor()
    await page.keyboard.press('Escape') // the dialog takes its own key
    await page.locator('.el-dialog.task-editor').waitFor({ state: 'hidden' })
    expect(await current()).toBe('步骤1')

    await page.keyboard.press('ArrowDown')
    expect(await current()).toBe('步骤2')
    await page.keyboard.press('Shift+ArrowDown')
    expect(await current()).toBe('步骤3')
    await page.keyboard.press('Control+c')
    await toast('已复制 2 个任务到剪贴板').waitFor()
    await page.keyboard.press('Control+v')
    await toast('已粘贴 2 个任务').waitFor()
    await wait_for_count(page, 42)
    await expect.poll(current).toBe('步骤2 (副本)')

    // The copies are the last rows: the list and the chart went down together.
    const row = await page.locator('.task-item.current').boundingBox()
    const list = await page.locator('.task-list').boundingBox()
    expect(row!.y).toBeGreaterThanOrEqual(list!.y)
    expect(row!.y + row!.height).toBeLessThanOrEqual(list!.y + list!.height + 1)
    const bar_row = await page.locator('.gantt-row.is-current').boundingBox()
    const chart = await container().boundingBox()
    expect(bar_row!.y).toBeGreaterThanOrEqual(chart!.y)
    expect(bar_row!.y + bar_row!.height).toBeLessThanOrEqual(chart!.y + chart!.height + 1)
    await screenshot(page, 'navigation')

    await page.keyboard.press('Escape')
    await expect.poll(() => page.locator('.task-item.selected').count()).toBe(0)
  })
})
