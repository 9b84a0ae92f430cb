// The Gantt chart in Chromium against the real service: moving and resizing
// bars by mouse (saved, kept after a reload), a click that moves nothing,
// milestones that do not move, a failed save that puts the dates back,
// dependency arrows that follow a drag, baseline ghosts, the working
// calendar's days off, and a look at the chart in each scale.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Locator, Page } from 'playwright-core'
import {
  ARTIFACTS,
  WEB,
  api_call,
  api_token,
  createProject,
  login,
  more_action,
  press_and_move,
  start_env,
  type Env,
} from '../support/env'

interface Task {
  id: number
  name: string
  start_date: string
  end_date: string
}

let env: Env
let page: Page
let token: string
let project_id: number

const toast = (text: string) => page.locator('.el-message', { hasText: text }).first()
const chart_row = (name: string) => page.locator('.gantt-row', { hasText: name })
const bar = (name: string) => chart_row(name).locator('.gantt-bar')
const tasks = () => api_call(token, 'GET', `/tasks?project_id=${project_id}`) as Promise<Task[]>
const task = async (name: string) => (await tasks()).find((t) => t.name === name)!
const left_of = async (locator: Locator) => locator.evaluate((el) => (el as HTMLElement).style.left)

async function open_chart(): Promise<void> {
  await page.goto(`${WEB}/tasks`)
  await page.locator('.gantt-row').nth(2).waitFor()
}

const drag = (target: Locator, dx: number, at: 'middle' | 'left' | 'right' = 'middle') =>
  press_and_move(page, target, dx, at)

beforeAll(async () => {
  env = await start_env()
  page = await env.new_page()
  await login(page)
  await createProject(page, '图表项目')
  project_id = Number(await page.evaluate(() => localStorage.getItem('gantt_project_id')))
  token = await api_token()
  const add = async (body: Record<string, unknown>) => {
    await api_call(token, 'POST', '/tasks', {
      project_id,
      progress: 40,
      status: 'in_progress',
      ...body,
    })
    return (await tasks()).at(-1)!.id
  }
  const a = await add({ name: '设计', start_date: '2025-03-10', end_date: '2025-03-12' })
  const b = await add({
    name: '开发',
    start_date: '2025-03-14',
    end_date: '2025-03-18',
    dependencies: [a],
  })
  await add({
    name: '上线',
    start_date: '2025-03-20',
    end_date: '2025-03-20',
    is_milestone: true,
    dependencies: [b],
  })
  await open_chart()
})

afterAll(async () => {
  await env?.stop()
})

describe('the chart', () => {
  it('draws a header, a row per task and the milestone without handles', async () => {
    // Week scale, 36 px per day from 2025-03-08: 开发 starts 6 days in.
    expect(await left_of(bar('开发'))).toBe('216px')
    expect(await page.locator('.gantt-header-cell').count()).toBe(18) // 03-08 … 03-25
    expect(
      await page.locator('.gantt-header-cell .unit-primary', { hasText: '3/10' }).count(),
    ).toBe(1)
    expect(await bar('上线').getAttribute('class')).toContain('gantt-bar-milestone')
    expect(await bar('上线').locator('.bar-resize-handle').count()).toBe(0)
  })

  it('takes a plain click on a bar as a click: nothing sent, nothing said', async () => {
    const puts: string[] = []
    const count = (r: { method(): string; url(): string }) =>
      void (r.method() === 'PUT' && puts.push(r.url()))
    page.on('request', count)
    const box = (await bar('开发').boundingBox())!
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
    await page.mouse.down()
    await page.mouse.move(box.x + box.width / 2 + 2, box.y + box.height / 2) // a hand's wobble
    await page.mouse.up()
    await page.waitForTimeout(300)
    page.off('request', count)
    expect(puts).toEqual([])
    expect(await page.locator('.el-message').count()).toBe(0)
    expect(await left_of(bar('开发'))).toBe('216px')
  })

  it('moves a bar half a column later: one day, saved, kept after a reload', async () => {
    const release = await drag(bar('开发'), 18)
    expect(await chart_row('开发').getAttribute('class')).toContain('dragging')
    await release()
    await toast('"开发" 已调整: 2025-03-15 → 2025-03-19').waitFor()
    expect(await task('开发')).toMatchObject({ start_date: '2025-03-15', end_date: '2025-03-19' })
    await open_chart()
    expect(await left_of(bar('开发'))).toBe('252px')
  })

  it('resizes each end by its handle', async () => {
    await bar('开发').hover()
    await (
      await drag(bar('开发'), 36, 'right')
    )()
    await toast('"开发" 结束日期已调整: 2025-03-15 → 2025-03-20').waitFor()
    await bar('开发').hover()
    await (
      await drag(bar('开发'), -36, 'left')
    )()
    await toast('"开发" 起始日期已调整: 2025-03-14 → 2025-03-20').waitFor()
    expect(await task('开发')).toMatchObject({ start_date: '2025-03-14', end_date: '2025-03-20' })
  })

  it('does not move a milestone', async () => {
    const puts: string[] = []
    page.on('request', (r) => void (r.method() === 'PUT' && puts.push(r.url())))
    await (
      await drag(bar('上线'), 72)
    )()
    await page.waitForTimeout(300)
    expect(puts).toEqual([])
    expect(await task('上线')).toMatchObject({ start_date: '2025-03-20', end_date: '2025-03-20' })
  })

  it('puts the dates back when the save fails', async () => {
    await page.route('**/api/tasks/*', (route) =>
      route.request().method() === 'PUT' ? route.abort('connectionrefused') : route.continue(),
    )
    const before = await left_of(bar('开发'))
    await (
      await drag(bar('开发'), 72)
    )()
    await toast('拖拽更新失败').waitFor()
    await expect.poll(() => left_of(bar('开发'))).toBe(before)
    await page.unroute('**/api/tasks/*')
    expect(await task('开发')).toMatchObject({ start_date: '2025-03-14', end_date: '2025-03-20' })
  })

  it('shows arrows with "🔗 显示依赖" that follow a drag', async () => {
    await page.getByRole('button', { name: '🔗 显示依赖' }).click()
    const arrows = page.locator('.dependency-svg path.dep-arrow')
    await expect.poll(() => arrows.count()).toBe(2)
    const first = await arrows.first().getAttribute('d')
    const release = await drag(bar('开发'), 36)
    await expect.poll(() => arrows.first().getAttribute('d')).not.toBe(first)
    await release()
    await toast('"开发" 已调整: 2025-03-15 → 2025-03-21').waitFor()
    await page.locator('.gantt-container').screenshot({ path: await artifact('chart-arrows') })
    await page.getByRole('button', { name: '🔗 隐藏依赖' }).click()
    await expect.poll(() => page.locator('.dependency-svg').count()).toBe(0)
  })

  it('shows baseline ghosts with "👁️ 显示基线"', async () => {
    await api_call(token, 'POST', '/baselines', { name: '基线一', project_id })
    await api_call(token, 'PUT', `/tasks/${(await task('设计')).id}`, {
      start_date: '2025-03-11',
      end_date: '2025-03-13',
    })
    await open_chart()
    await (await more_action(page, '👁️ 显示基线')).click()
    const ghosts = page.locator('.gantt-bar-baseline')
    await expect.poll(() => ghosts.count()).toBe(2) // never on the milestone
    expect(await chart_row('设计').locator('.gantt-bar-baseline').getAttribute('title')).toBe(
      '基线一: 2025-03-10 → 2025-03-12',
    )
    await page.locator('.gantt-container').screenshot({ path: await artifact('chart-ghosts') })
  })

  it('shades the weekends once "📅 工作日历" is set to Monday to Friday, and keeps the calendar', async () => {
    await page.getByRole('button', { name: '📆 周' }).click()
    await expect.poll(() => page.locator('.non-working-day').count()).toBe(0)
    await (await more_action(page, '📅 工作日历')).click()
    const dialog = page.getByRole('dialog', { name: '📅 工作日历' })
    await dialog.getByText('周一至周五').click()
    await dialog.screenshot({ path: await artifact('calendar-dialog') })
    await dialog.getByRole('button', { name: '保存' }).click()
    await toast('工作日历已保存').waitFor()
    await expect.poll(() => page.locator('.non-working-day').count()).toBeGreaterThan(0)
    await page.locator('.main-content').screenshot({ path: await artifact('chart-calendar') })

    const stored = (await api_call(token, 'GET', `/projects/${project_id}/calendar`)) as {
      working_weekdays: number[]
    }
    expect(stored.working_weekdays).toEqual([1, 2, 3, 4, 5])
    await open_chart()
    await expect.poll(() => page.locator('.non-working-day').count()).toBeGreaterThan(0)
  })

  it.each([
    ['📅 日', 'day'],
    ['📆 周', 'week'],
    ['🗓️ 月', 'month'],
    ['📊 年', 'year'],
  ])('draws the %s scale (screenshot %s)', async (label, scale) => {
    await page.getByRole('button', { name: label }).click()
    await page.waitForTimeout(300)
    await page.locator('.main-content').screenshot({ path: await artifact(`chart-${scale}`) })
    expect(await page.locator('.gantt-header-cell').count()).toBeGreaterThan(0)
  })
})

async function artifact(name: string): Promise<string> {
  await mkdir(ARTIFACTS, { recursive: true })
  return join(ARTIFACTS, `${name}.png`)
}
