// Automatic scheduling in Chromium against the real service: a project on a
// Monday-to-Friday calendar with "⚙️ 自动排程" switched on, a chain of three
// tasks, and a drag of the first one that moves the other two.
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
  drag_by,
  login,
  more_action,
  screenshot,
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
const bar = (name: string) => page.locator('.gantt-row', { hasText: name }).locator('.gantt-bar')
const tasks = () => api_call(token, 'GET', `/tasks?project_id=${project_id}`) as Promise<Task[]>
const dates = async () =>
  Object.fromEntries((await tasks()).map((t) => [t.name, `${t.start_date}…${t.end_date}`]))

const drag = (target: Locator, dx: number) => drag_by(page, target, dx)

beforeAll(async () => {
  env = await start_env()
  page = await env.new_page()
  await login(page)
  await createProject(page, '排程项目')
  project_id = Number(await page.evaluate(() => localStorage.getItem('gantt_project_id')))
  token = await api_token()
  // A chain A → B → C from Monday 2026-03-02: A three working days, B and C two.
  let previous: number[] = []
  for (const [name, start_date, end_date] of [
    ['需求', '2026-03-02', '2026-03-04'],
    ['开发', '2026-03-05', '2026-03-06'],
    ['测试', '2026-03-09', '2026-03-10'],
  ]) {
    await api_call(token, 'POST', '/tasks', {
      project_id,
      name,
      start_date,
      end_date,
      progress: 0,
      status: 'not_started',
      dependencies: previous,
    })
    previous = [(await tasks()).at(-1)!.id]
  }
  await page.goto(`${WEB}/tasks`)
  await page.locator('.gantt-row').nth(2).waitFor()
})

afterAll(async () => {
  await env?.stop()
})

describe('automatic scheduling', () => {
  it('moves the successors of a dragged task on working days and says how many moved', async () => {
    await (await more_action(page, '📅 工作日历')).click()
    const dialog = page.getByRole('dialog', { name: '📅 工作日历' })
    await dialog.getByText('周一至周五').click()
    await dialog.getByRole('button', { name: '保存' }).click()
    await toast('工作日历已保存').waitFor()

    const auto = page.locator('.auto-schedule-switch')
    expect(await auto.getAttribute('class')).not.toContain('is-checked')
    await auto.click()
    await expect.poll(() => auto.getAttribute('class')).toContain('is-checked')
    expect(
      (
        (await api_call(token, 'GET', `/projects/${project_id}/schedule`)) as {
          auto_schedule: boolean
        }
      ).auto_schedule,
    ).toBe(true)
    expect(await dates()).toEqual({
      需求: '2026-03-02…2026-03-04',
      开发: '2026-03-05…2026-03-06',
      测试: '2026-03-09…2026-03-10',
    })

    await page.getByRole('button', { name: '🔗 显示依赖' }).click()
    // Week scale: 36 px a day; two days later.
    await drag(bar('需求'), 72)
    await toast('已调整 2 个后续任务').waitFor()
    expect(await dates()).toEqual({
      需求: '2026-03-04…2026-03-06',
      开发: '2026-03-09…2026-03-10',
      测试: '2026-03-11…2026-03-12',
    })
    // The list shows the moved dates without a reload.
    await expect
      .poll(() =>
        page.locator('.task-item', { hasText: '测试' }).locator('.task-date').textContent(),
      )
      .toBe('2026-03-11 → 2026-03-12')
    expect(
      await page.locator('.task-item', { hasText: '开发' }).locator('.task-duration').textContent(),
    ).toBe('工期 2 天')
    await screenshot(page, 'scheduling-cascade')
  })

  it("shows a predecessor's link type and lag in the editor", async () => {
    await page.locator('.task-item', { hasText: '开发' }).locator('.task-name').click()
    const editor = page.locator('.task-editor')
    await editor.waitFor()
    const link = editor.locator('.form-link')
    await expect.poll(() => link.locator('.link-name').textContent()).toBe('#1 需求')
    expect(await link.locator('.link-type').textContent()).toContain('FS 完成-开始')
    expect(await link.locator('.link-lag input').inputValue()).toBe('0')
    expect(await editor.locator('.form-duration input').inputValue()).toBe('2')
    await editor.screenshot({ path: await screenshot_path('scheduling-editor') })
  })
})

async function screenshot_path(name: string): Promise<string> {
  await mkdir(ARTIFACTS, { recursive: true })
  return join(ARTIFACTS, `${name}.png`)
}
