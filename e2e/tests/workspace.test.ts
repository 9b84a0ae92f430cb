// The task workspace in Chromium against the real service: the editor, the
// counters and filters, the selection with copy, paste and batch delete.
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

interface Task {
  id: number
  name: string
  start_date: string
  end_date: string
  status: string
  assignee_id: number | null
  assignee_name: string | null
  dependencies: number[]
}

let env: Env
let page: Page
let token: string
let project_id: string

const toast = (text: string) => page.locator('.el-message', { hasText: text }).first()
const button = (scope: Page | Locator, name: string | RegExp) =>
  scope.getByRole('button', { name, exact: typeof name === 'string' })
const toolbar = () => page.locator('.top-toolbar')
const editor = () => page.locator('.el-dialog.task-editor')
const rows = () => page.locator('.task-item')
const row = (name: string) => page.locator('.task-item', { hasText: name })
const names = () => page.locator('.task-item .task-name').allTextContents()
const tasks = () => api_call(token, 'GET', `/tasks?project_id=${project_id}`) as Promise<Task[]>

function day(offset: number): string {
  const d = new Date()
  d.setDate(d.getDate() + offset)
  const pad = (n: number) => String(n).padStart(2, '0')
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
}

async function confirm(message: string): Promise<void> {
  const box = page.locator('.el-message-box')
  await expect.poll(() => box.locator('.el-message-box__message').textContent()).toBe(message)
  await button(box, '确定').click()
  await box.waitFor({ state: 'hidden' })
}

async function open_tasks(count: number): Promise<void> {
  await page.goto(`${WEB}/tasks`)
  await wait_for_count(page, count)
}

async function fill_date(selector: string, value: string): Promise<void> {
  const input = editor().locator(`${selector} input`)
  await input.fill(value)
  await input.press('Enter')
}

const card = (cls: string) => page.locator(`.summary-card.${cls} .summary-num`)

beforeAll(async () => {
  env = await start_env()
  page = await env.new_page()
  await login(page)
  await createProject(page, '任务工作区')
  project_id = (await page.evaluate(() => localStorage.getItem('gantt_project_id')))!
  token = await api_token()
})

afterAll(async () => {
  await env?.stop()
})

describe('task editor', () => {
  it('starts empty, refuses an incomplete task and creates one with a typed new assignee', async () => {
    await open_tasks(0)
    expect(await page.locator('.empty-task').textContent()).toContain('暂无任务，点击"新增"添加')
    expect(await page.locator('.sc-type-criticalpath').count()).toBe(0)
    expect(await card('sc-ms-rate').textContent()).toBe('0%')

    await button(toolbar(), '➕ 新增').click()
    await editor().waitFor()
    expect(await editor().locator('.el-dialog__title').textContent()).toBe('➕ 新增任务')
    await button(editor(), '保存').click()
    await toast('请填写完整信息').waitFor()
    expect(await editor().isVisible()).toBe(true)

    await editor().getByPlaceholder('请输入任务名称').fill('需求评审')
    await fill_date('.form-start', '2025-03-03')
    await fill_date('.form-end', '2025-03-07')
    const assignee = editor().locator('.form-assignee input')
    await assignee.click()
    await assignee.pressSequentially('陈新人')
    await page.locator('.el-select-dropdown__item:visible', { hasText: '陈新人' }).waitFor()
    await assignee.press('Enter')
    await button(editor(), '保存').click()
    await toast('已添加').waitFor()
    await editor().waitFor({ state: 'hidden' })

    await expect.poll(names).toEqual(['需求评审'])
    expect(await row('需求评审').locator('.task-assignee').textContent()).toBe('👤 陈新人')
    const [created] = await tasks()
    expect(created).toMatchObject({ start_date: '2025-03-03', end_date: '2025-03-07' })
    const resources = (await api_call(token, 'GET', `/resources?project_id=${project_id}`)) as {
      id: number
      name: string
    }[]
    expect(resources.map((r) => r.name)).toEqual(['陈新人'])
    expect(created!.assignee_id).toBe(resources[0]!.id)
  })

  it('edits a task from its row and deletes it from the row action', async () => {
    await row('需求评审').click()
    expect(await editor().locator('.el-dialog__title').textContent()).toBe('✏️ 编辑任务')
    expect(await editor().getByPlaceholder('请输入任务名称').inputValue()).toBe('需求评审')
    await editor().getByPlaceholder('请输入任务名称').fill('需求评审会')
    await button(editor(), '保存').click()
    await toast('已更新').waitFor()
    await expect.poll(names).toEqual(['需求评审会'])

    // A new task after an edit carries no id of the edited one.
    await button(toolbar(), '➕ 新增').click()
    expect(await editor().getByPlaceholder('请输入任务名称').inputValue()).toBe('')
    await button(editor(), '取消').click()
    await editor().waitFor({ state: 'hidden' })

    await row('需求评审会').hover()
    await row('需求评审会').locator('.task-delete').click()
    await confirm('确定删除任务"需求评审会"？')
    await toast('已删除').waitFor()
    await expect.poll(() => rows().count()).toBe(0)
    expect(await tasks()).toEqual([])
  })
})

describe('counters, filters and the selection', () => {
  beforeAll(async () => {
    const pid = Number(project_id)
    const add = (body: Record<string, unknown>) =>
      api_call(token, 'POST', '/tasks', { progress: 0, project_id: pid, ...body })
    await add({
      name: 'Alpha 逾期',
      status: 'in_progress',
      start_date: day(-10),
      end_date: day(-2),
    })
    await add({ name: 'Beta 今天', status: 'delayed', start_date: day(-5), end_date: day(0) })
    await add({ name: 'gamma 远期', status: 'delayed', start_date: day(-1), end_date: day(30) })
    await add({
      name: '里程碑 M1',
      status: 'not_started',
      is_milestone: true,
      start_date: day(0),
      end_date: day(0),
    })
    await add({ name: '收尾', status: 'completed', start_date: day(1), end_date: day(3) })
    const [a, b] = await tasks()
    const all = await tasks()
    await api_call(token, 'PUT', `/tasks/${all[2]!.id}`, { dependencies: [a!.id, b!.id] })
    await open_tasks(5)
  })

  it('counts the whole project and filters by card, search and status', async () => {
    const counts = async () =>
      Promise.all(
        ['sc-overdue', 'sc-imminent', 'sc-normal', 'sc-pending', 'sc-closed', 'sc-total'].map((c) =>
          card(c).textContent(),
        ),
      )
    expect(await counts()).toEqual(['1', '1', '1', '1', '1', '5'])
    expect(await card('sc-ms-reached').textContent()).toBe('1')
    expect(await card('sc-ms-rate').textContent()).toBe('100%')
    expect(await card('sc-type-dependent').textContent()).toBe('1')
    // gamma is driven by Alpha; Beta, its other direct predecessor, is marked too.
    expect(await card('sc-type-criticalpath').textContent()).toBe('3')
    expect(await page.locator('.task-item.is-critical-path .critical-dot').count()).toBe(3)
    await screenshot(page, 'workspace')

    await page.locator('.summary-card.sc-overdue').click()
    await expect.poll(names).toEqual(['Alpha 逾期'])
    await page.locator('.summary-card.sc-overdue').click()
    await expect.poll(() => rows().count()).toBe(5)

    // Stored status "delayed" and the urgency class are independent filters.
    await page.locator('.filter-status').click()
    await page.locator('.el-select-dropdown__item:visible', { hasText: '已逾期' }).click()
    await expect.poll(names).toEqual(['Beta 今天', 'gamma 远期'])
    await page.locator('.summary-card.sc-normal').click()
    await expect.poll(names).toEqual(['gamma 远期'])
    expect(await counts()).toEqual(['1', '1', '1', '1', '1', '5'])
    await page.locator('.summary-card.sc-total').click()

    await page.getByPlaceholder('🔍 搜索任务名称...').fill('GAMMA')
    await expect.poll(names).toEqual(['gamma 远期'])
    expect(await page.locator('.task-count').textContent()).toBe('1 / 5')
    await page.getByPlaceholder('🔍 搜索任务名称...').fill('zzz')
    await expect.poll(() => page.locator('.empty-task').textContent()).toContain('没有匹配的任务')
    await page.getByPlaceholder('🔍 搜索任务名称...').fill('')
    await page.locator('.filter-status .el-select__wrapper').hover()
    await page.locator('.filter-status .el-select__clear').click()
    await expect.poll(() => rows().count()).toBe(5)
  })

  it('selects, copies, pastes twice and batch deletes a hidden selected task', async () => {
    const tick = (name: string) => row(name).locator('.task-checkbox').click()
    await tick('Alpha 逾期')
    await tick('收尾')
    await expect.poll(() => page.locator('.task-item.selected').count()).toBe(2)
    expect(await page.locator('.select-all .el-checkbox__input.is-indeterminate').count()).toBe(1)

    // A row body does not open the editor while tasks are selected.
    await row('Beta 今天').locator('.task-name').click()
    expect(
      await editor()
        .isVisible()
        .catch(() => false),
    ).toBe(false)

    await button(toolbar(), '📋 复制(2)').click()
    await toast('已复制 2 个任务到剪贴板').waitFor()
    await button(toolbar(), '📌 粘贴(2)').click()
    await toast('已粘贴 2 个任务').waitFor()
    await expect.poll(() => rows().count()).toBe(7)
    await button(toolbar(), '📌 粘贴(2)').click()
    await expect.poll(() => rows().count()).toBe(9)
    const copies = (await tasks()).filter((t) => t.name.endsWith(' (副本)'))
    expect(copies.map((t) => t.name).sort()).toEqual([
      'Alpha 逾期 (副本)',
      'Alpha 逾期 (副本)',
      '收尾 (副本)',
      '收尾 (副本)',
    ])
    expect(copies.every((t) => t.dependencies.length === 0)).toBe(true)

    // Hide one selected task: delete still takes it, copy does not.
    await page.getByPlaceholder('🔍 搜索任务名称...').fill('alpha')
    await expect.poll(() => rows().count()).toBe(3)
    await button(toolbar(), '📋 复制(2)').click()
    await toast('已复制 1 个任务到剪贴板').waitFor()
    await button(toolbar(), '🗑️ 删除(2)').click()
    await confirm('确定删除选中的 2 个任务？')
    await toast('已删除 2 个任务').waitFor()
    await expect.poll(() => page.locator('.task-count').textContent()).toBe('2 / 7')
    expect(await button(toolbar(), '🗑️ 删除(0)').isDisabled()).toBe(true)
    const left = (await tasks()).map((t) => t.name)
    expect(left).not.toContain('收尾')
    expect(left).not.toContain('Alpha 逾期')
  })

  it('ticks all shown rows with 全选 and leaving the page forgets the selection', async () => {
    await page.getByPlaceholder('🔍 搜索任务名称...').fill('')
    await page.locator('.select-all').click()
    await expect.poll(() => page.locator('.task-item.selected').count()).toBe(7)
    expect(await button(toolbar(), '🗑️ 删除(7)').isEnabled()).toBe(true)
    await page.locator('.select-all').click()
    await expect.poll(() => page.locator('.task-item.selected').count()).toBe(0)
    await tick_and_leave()
  })
})

describe('batch delete of a task already gone', () => {
  it('counts a task that the service no longer has as deleted', async () => {
    const victim = (await tasks())[0]!
    await row(victim.name).first().locator('.task-checkbox').click()
    await api_call(token, 'DELETE', `/tasks/${victim.id}`)
    await button(toolbar(), '🗑️ 删除(1)').click()
    await confirm('确定删除选中的 1 个任务？')
    await toast('已删除 1 个任务').waitFor()
    expect(await page.locator('.el-message--error').count()).toBe(0)
    await expect.poll(() => page.locator('.task-count').textContent()).toBe('6 / 6')
  })
})

async function tick_and_leave(): Promise<void> {
  await rows().first().locator('.task-checkbox').click()
  await page.goto(`${WEB}/dashboard`)
  await open_tasks(7)
  expect(await page.locator('.task-item.selected').count()).toBe(0)
  expect(await button(toolbar(), '📌 粘贴(0)').isDisabled()).toBe(true)
}
