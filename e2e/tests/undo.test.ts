// Undo and redo in Chromium against the real service: a dragged bar taken
// back and done again by keyboard, a batch delete undone as one step with
// its links, a stale drag refused with the stored task shown, and the
// history panel.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import {
  WEB,
  api_call,
  api_token,
  createProject,
  drag_by,
  login,
  screenshot,
  start_env,
  wait_for_count,
  type Env,
} from '../support/env'

interface Task {
  id: number
  name: string
  start_date: string
  end_date: string
  dependencies: number[]
  version?: number
}

let env: Env
let page: Page
let token: string
let project_id: number

const toast = (text: string) => page.locator('.el-message', { hasText: text }).first()
const bar = (name: string) => page.locator('.gantt-row', { hasText: name }).locator('.gantt-bar')
const tasks = () => api_call(token, 'GET', `/tasks?project_id=${project_id}`) as Promise<Task[]>
const task = async (name: string) => (await tasks()).find((t) => t.name === name)!
const title = (selector: string) => page.locator(selector).getAttribute('title')

const drag = (target: Locator, dx: number) => drag_by(page, target, dx)

beforeAll(async () => {
  env = await start_env()
  page = await env.new_page()
  await login(page)
  await createProject(page, '撤销项目')
  project_id = Number(await page.evaluate(() => localStorage.getItem('gantt_project_id')))
  token = await api_token()
  let previous: number[] = []
  for (const [name, start, end] of [
    ['需求调研', '2025-03-10', '2025-03-12'],
    ['设计', '2025-03-13', '2025-03-14'],
    ['开发', '2025-03-17', '2025-03-19'],
    ['测试', '2025-03-20', '2025-03-21'],
  ]) {
    await api_call(token, 'POST', '/tasks', {
      project_id,
      name,
      start_date: start,
      end_date: end,
      progress: 0,
      status: 'not_started',
      dependencies: previous,
    })
    previous = [(await tasks()).at(-1)!.id]
  }
  await page.goto(`${WEB}/tasks`)
  await wait_for_count(page, 4)
})

afterAll(async () => {
  await env?.stop()
})

describe('undo and redo', () => {
  it('takes a dragged bar back with Ctrl+Z and drags it again with Ctrl+Y', async () => {
    await expect.poll(() => title('.btn-undo')).toBe('撤销: 新建 测试（Ctrl+Z）')
    const left = await bar('需求调研').evaluate((el) => (el as HTMLElement).style.left)
    await drag(bar('需求调研'), 36)
    await toast('"需求调研" 已调整: 2025-03-11 → 2025-03-13').waitFor()
    await expect.poll(() => title('.btn-undo')).toBe('撤销: 拖动 需求调研（Ctrl+Z）')

    await page.keyboard.press('Control+z')
    await toast('已撤销: 拖动 需求调研').waitFor()
    expect(await task('需求调研')).toMatchObject({
      start_date: '2025-03-10',
      end_date: '2025-03-12',
    })
    await expect
      .poll(() => bar('需求调研').evaluate((el) => (el as HTMLElement).style.left))
      .toBe(left)
    await expect.poll(() => title('.btn-redo')).toBe('重做: 拖动 需求调研（Ctrl+Y）')

    await page.keyboard.press('Control+y')
    await toast('已重做: 拖动 需求调研').waitFor()
    expect(await task('需求调研')).toMatchObject({
      start_date: '2025-03-11',
      end_date: '2025-03-13',
    })
    await expect.poll(() => page.locator('.btn-redo').isDisabled()).toBe(true)
  })

  it('undoes a batch delete of three tasks as one step, links and all', async () => {
    const before = await tasks()
    for (const name of ['设计', '开发', '测试'])
      await page.locator('.task-item', { hasText: name }).locator('.task-checkbox').click()
    await page.locator('.btn-delete').click()
    const box = page.locator('.el-message-box')
    await box.getByRole('button', { name: '确定' }).click()
    await wait_for_count(page, 1)
    await expect.poll(() => title('.btn-undo')).toBe('撤销: 删除 3 个任务（Ctrl+Z）')

    await page.locator('.btn-undo').click()
    await toast('已撤销: 删除 3 个任务').waitFor()
    await wait_for_count(page, 4)
    const after = await tasks()
    const shape = (list: Task[]) =>
      list.map(({ id, name, start_date, end_date, dependencies }) => ({
        id,
        name,
        start_date,
        end_date,
        dependencies,
      }))
    expect(shape(after)).toEqual(shape(before))
  })

  it('refuses a drag of a task changed behind the page, and shows the stored task', async () => {
    const stored = await task('设计')
    await api_call(token, 'PUT', `/tasks/${stored.id}`, {
      name: '设计（已改）',
    })
    await drag(bar('设计'), 36)
    await toast('已被修改').waitFor()
    expect(
      await page.locator('.el-message', { hasText: '已被修改' }).first().textContent(),
    ).toContain('设计（已改）')
    await page.locator('.task-item', { hasText: '设计（已改）' }).waitFor()
    expect(await task('设计（已改）')).toMatchObject({
      start_date: stored.start_date,
      end_date: stored.end_date,
    })
  })

  it('lists the change sets, undo and redo marked, newest first', async () => {
    await page.locator('.btn-history').click()
    const entries = page.locator('.history-entry')
    await entries.first().waitFor()
    const labels = await page.locator('.history-entry .history-label').allTextContents()
    const kinds = await entries.evaluateAll((list) =>
      list.map((el) => el.querySelector('.history-kind')?.textContent?.trim() ?? ''),
    )
    // The edit behind the page's back, the delete's undo, the delete, the
    // drag's redo and undo, the drag; then the tasks' creation.
    expect(kinds.slice(0, 6)).toEqual(['', '撤销', '', '重做', '撤销', ''])
    expect([labels[2], labels[5]]).toEqual(['删除 3 个任务', '拖动 需求调研'])
    expect(await entries.first().locator('.history-meta').textContent()).toContain('admin')
    await screenshot(page, 'undo-history')
  })
})
