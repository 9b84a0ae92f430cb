// Resources, baselines and data exchange in the task workspace, in Chromium
// against the real service.
import { execFileSync } from 'node:child_process'
import { mkdir, readFile, writeFile } from 'node:fs/promises'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import {
  ARTIFACTS,
  WEB,
  api_call,
  api_token,
  createProject,
  login,
  more_action,
  more_button,
  screenshot,
  start_env,
  type Env,
} from '../support/env'

interface Task {
  id: number
  name: string
  start_date: string
  end_date: string
  assignee_id: number | null
  assignee_name: string | null
}
interface Resource {
  id: number
  name: string
}

let env: Env
let page: Page
let token: string
let project_id: string

const TASKS = [
  { name: '需求调研', start_date: '2025-03-03', end_date: '2025-03-07' },
  { name: '方案设计', start_date: '2025-03-10', end_date: '2025-03-14' },
  { name: '开发实现', start_date: '2025-03-17', end_date: '2025-03-28' },
]

const toast = (text: string) => page.locator('.el-message', { hasText: text }).first()
const dialog = (title: string) => page.locator('.el-dialog', { hasText: title })
const button = (scope: Page | Locator, name: string | RegExp) =>
  scope.getByRole('button', { name, exact: typeof name === 'string' })
const toolbar = () => page.locator('.top-toolbar')
const tasks = () => api_call(token, 'GET', `/tasks?project_id=${project_id}`) as Promise<Task[]>
const resources = () =>
  api_call(token, 'GET', `/resources?project_id=${project_id}`) as Promise<Resource[] | null>

/** Confirms the open confirmation box after checking its text. */
async function confirm(message: string): Promise<void> {
  const box = page.locator('.el-message-box')
  await expect.poll(() => box.locator('.el-message-box__message').textContent()).toBe(message)
  await button(box, '确定').click()
  await box.waitFor({ state: 'hidden' })
}

/** Reloads the page on the task workspace and waits for its rows. */
async function open_tasks(rows: number): Promise<void> {
  await page.goto(`${WEB}/tasks`)
  await page
    .locator('.task-item')
    .nth(rows - 1)
    .waitFor()
  expect(await page.locator('.task-item').count()).toBe(rows)
}

/** Clicks `trigger` and answers the download's saved path and name. */
async function download(trigger: () => Promise<void>, name: string) {
  const [file] = await Promise.all([page.waitForEvent('download'), trigger()])
  const path = join(ARTIFACTS, name)
  await file.saveAs(path)
  return { path, name: file.suggestedFilename() }
}

/** Chooses `path` in the file chooser opened by "📂 导入". */
async function import_file(path: string): Promise<void> {
  const [chooser] = await Promise.all([
    page.waitForEvent('filechooser'),
    (await more_action(page, '📂 导入')).click(),
  ])
  expect(chooser.isMultiple()).toBe(false)
  await chooser.setFiles(path)
}

beforeAll(async () => {
  env = await start_env()
  await mkdir(ARTIFACTS, { recursive: true })
  page = await env.new_page()
  await login(page)
  await createProject(page, '资源与基线')
  project_id = (await page.evaluate(() => localStorage.getItem('gantt_project_id')))!
  token = await api_token()
  for (const task of TASKS)
    await api_call(token, 'POST', '/tasks', { ...task, project_id: Number(project_id) })
  await open_tasks(TASKS.length)
})

afterAll(async () => {
  await env?.stop()
})

describe('resources', () => {
  it('adds with the button and Enter, refuses duplicates, deletes singly and ticked', async () => {
    await (await more_action(page, '👥 资源')).click()
    const box = dialog('👥 资源管理')
    await box.waitFor()
    expect(await box.locator('.el-table__empty-text').textContent()).toBe('暂无数据')

    await box.getByPlaceholder('姓名').fill('张三')
    await box.getByPlaceholder('角色').fill('开发')
    await button(box, '添加').click()
    await toast('资源已添加').waitFor()
    await box.getByPlaceholder('姓名').fill('李四')
    await box.getByPlaceholder('角色').press('Enter')
    await box.getByPlaceholder('姓名').fill('王五')
    await box.getByPlaceholder('姓名').press('Enter')
    await expect.poll(() => box.locator('.el-table__body tr').count()).toBe(3)
    expect(await box.getByPlaceholder('姓名').inputValue()).toBe('')

    await box.getByPlaceholder('姓名').fill('  张三 ')
    await button(box, '添加').click()
    await toast('资源已存在').waitFor()
    await box.getByPlaceholder('姓名').fill('')
    await button(box, '添加').click()
    await toast('请输入资源名称').waitFor()
    expect((await resources())?.length).toBe(3)

    // Assign two tasks to 张三 and one to 李四 behind the page's back.
    const [zhang, li] = (await resources())!
    const [t1, t2, t3] = await tasks()
    for (const [task, who] of [
      [t1, zhang],
      [t2, zhang],
      [t3, li],
    ] as const)
      await api_call(token, 'PUT', `/tasks/${task!.id}`, { assignee_id: who!.id })
    await open_tasks(TASKS.length)
    expect(await page.locator('.task-assignee', { hasText: '张三' }).count()).toBe(2)
    await (await more_action(page, '👥 资源')).click()
    await box.waitFor()
    const row = (name: string) => box.locator('.el-table__body tr', { hasText: name })
    await expect.poll(() => row('张三').locator('td').nth(3).textContent()).toBe('2')
    expect(await row('王五').locator('td').nth(3).textContent()).toBe('0')
    await screenshot(page, 'resource-dialog')

    // Single delete: no confirmation; the tasks lose their assignee.
    await button(row('张三'), '删除').click()
    await toast('资源已删除').waitFor()
    await expect.poll(() => box.locator('.el-table__body tr').count()).toBe(2)
    await expect.poll(() => page.locator('.task-assignee', { hasText: '张三' }).count()).toBe(0)
    expect((await tasks()).filter((t) => t.assignee_id !== null).map((t) => t.name)).toEqual([
      '开发实现',
    ])

    // Ticked delete, after confirmation.
    for (const name of ['李四', '王五']) await row(name).locator('.el-checkbox').click()
    await button(box, '🗑️ 批量删除(2)').click()
    await confirm('确定删除选中的 2 个资源？关联的任务负责人将被清除。')
    await toast('已删除 2 个资源').waitFor()
    await expect.poll(() => box.locator('.el-table__empty-text').isVisible()).toBe(true)
    expect(await button(box, '🗑️ 批量删除(0)').isDisabled()).toBe(true)
    await expect.poll(() => page.locator('.task-assignee').count()).toBe(0)
    expect(await resources()).toEqual([])
    await button(box, '关闭').click()
    await box.waitFor({ state: 'hidden' })
  })
})

describe('baselines', () => {
  const ghosts = () => page.locator('.gantt-bar-baseline')

  it('saves two, keeps the first compared, views the second and deletes the compared one', async () => {
    expect(await more_button(page, '📊 基线管理(0)').isDisabled()).toBe(true)
    expect(await more_button(page, '👁️ 显示基线').isDisabled()).toBe(true)

    const save = dialog('📐 保存基线')
    await (await more_action(page, '📐 保存基线')).click()
    await save.waitFor()
    await button(save, '保存').click()
    await toast('请输入基线名称').waitFor()
    await save.getByPlaceholder('基线名称（如：第一版计划）').fill('第一版')
    await screenshot(page, 'baseline-save-dialog')
    await button(save, '取消').click()
    await save.waitFor({ state: 'hidden' })
    await (await more_action(page, '📐 保存基线')).click()
    expect(await save.getByPlaceholder('基线名称（如：第一版计划）').inputValue()).toBe('第一版')
    await button(save, '保存').click()
    await toast('基线已保存').waitFor()
    await save.waitFor({ state: 'hidden' })
    await more_button(page, '📊 基线管理(1)').waitFor({ state: 'attached' })
    expect(await ghosts().count()).toBe(0)

    // Move a task, then save the second plan.
    const [first] = await tasks()
    await api_call(token, 'PUT', `/tasks/${first!.id}`, {
      start_date: '2025-03-05',
      end_date: '2025-03-12',
    })
    await (await more_action(page, '📐 保存基线')).click()
    expect(await save.getByPlaceholder('基线名称（如：第一版计划）').inputValue()).toBe('')
    await save.getByPlaceholder('基线名称（如：第一版计划）').fill('第二版')
    await save.getByPlaceholder('基线名称（如：第一版计划）').press('Enter')
    await toast('基线已保存').waitFor()
    await (await more_action(page, '📊 基线管理(2)')).click()

    const manage = dialog('📊 基线管理')
    await manage.waitFor()
    const row = (name: string) => manage.locator('.el-table__body-wrapper tr', { hasText: name })
    await expect.poll(() => manage.locator('.el-table__body-wrapper tr').count()).toBe(2)
    expect(await row('第一版').locator('td').nth(2).textContent()).toBe('3')
    expect(await row('第一版').locator('td').nth(3).textContent()).toMatch(
      /^\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}$/,
    )
    // The first saved stays compared, ghosts hidden.
    await screenshot(page, 'baseline-manage-dialog')

    await row('第二版').locator('.baseline-view').click()
    await expect.poll(() => row('第二版').locator('.baseline-view').isDisabled()).toBe(true)
    expect(await row('第一版').locator('.baseline-view').isDisabled()).toBe(false)
    await more_button(page, '👁️ 隐藏基线').waitFor({ state: 'attached' })
    await expect.poll(() => ghosts().count()).toBe(TASKS.length)

    // Deleting the compared baseline hides the ghosts and compares the other.
    await row('第二版').locator('.baseline-delete').click()
    await confirm('确定删除基线"第二版"？')
    await toast('基线已删除').waitFor()
    await expect.poll(() => manage.locator('.el-table__body-wrapper tr').count()).toBe(1)
    await more_button(page, '👁️ 显示基线').waitFor({ state: 'attached' })
    expect(await ghosts().count()).toBe(0)
    expect(await row('第一版').locator('.baseline-view').isDisabled()).toBe(true)
    expect(await more_button(page, '📊 基线管理(1)').isEnabled()).toBe(true)

    // The toolbar shows the first one's ghosts.
    await button(manage, '关闭').click()
    await manage.waitFor({ state: 'hidden' })
    await (await more_action(page, '👁️ 显示基线')).click()
    await expect.poll(() => ghosts().count()).toBe(TASKS.length)
    await (await more_action(page, '📊 基线管理(1)')).click()
    await manage.waitFor()

    // Deleting the last one by ticking empties the dialog and disables the buttons.
    await row('第一版').locator('.el-checkbox').click()
    await button(manage, '🗑️ 批量删除(1)').click()
    await confirm('确定删除选中的 1 个基线？')
    await toast('已删除 1 个基线').waitFor()
    await manage.getByText('暂无基线，请先保存基线').waitFor()
    expect(await button(manage, '关闭').count()).toBe(0)
    expect(await more_button(page, '📊 基线管理(0)').isDisabled()).toBe(true)
    expect(await more_button(page, '👁️ 显示基线').isDisabled()).toBe(true)
    expect(await ghosts().count()).toBe(0)
    await screenshot(page, 'baseline-manage-empty')
    await page.keyboard.press('Escape')
    await manage.waitFor({ state: 'hidden' })
  })
})

describe('data exchange', () => {
  let xlsx_path = ''

  it('exports the tasks as a valid tasks.xlsx', async () => {
    await button(toolbar(), /📤 导出/).click()
    const item = page.locator('.el-dropdown-menu__item', { hasText: '📗 导出 Excel' })
    await item.waitFor()
    const { path, name } = await download(() => item.click(), 'rb-tasks.xlsx')
    expect(name).toBe('tasks.xlsx')
    await toast('导出成功').waitFor()
    xlsx_path = path
    const bytes = await readFile(path)
    expect(bytes.subarray(0, 4).toString('latin1')).toBe('PK\u0003\u0004')
    const entries = execFileSync('unzip', ['-Z1', path], { encoding: 'utf8' }).split('\n')
    expect(entries).toEqual(expect.arrayContaining(['[Content_Types].xml', 'xl/workbook.xml']))
    const xml = execFileSync('unzip', ['-p', path], { encoding: 'utf8' })
    for (const task of TASKS) expect(xml).toContain(task.name)
  })

  it('imports that file back: the tasks are doubled', async () => {
    expect(xlsx_path).not.toBe('')
    await import_file(xlsx_path)
    await toast(`成功导入 ${TASKS.length} 个任务`).waitFor()
    await expect.poll(() => page.locator('.task-item').count()).toBe(TASKS.length * 2)
    const names = (await tasks()).map((t) => t.name).sort()
    expect(names).toEqual([...TASKS, ...TASKS].map((t) => t.name).sort())
  })

  it('imports a CSV file', async () => {
    const path = join(ARTIFACTS, 'rb-import.csv')
    await writeFile(
      path,
      '任务名称,开始日期,结束日期\n测试验收,2025-04-01,2025-04-03\n上线发布,2025/4/7,2025/4/7\n',
    )
    await import_file(path)
    await toast('成功导入 2 个任务').waitFor()
    await expect.poll(() => page.locator('.task-item').count()).toBe(TASKS.length * 2 + 2)
    await page.locator('.task-item', { hasText: '上线发布' }).waitFor()
  })

  it('a refused import shows nothing and reloads nothing', async () => {
    const path = join(ARTIFACTS, 'rb-import.bin')
    await writeFile(path, Buffer.from([0, 1, 2, 3, 250, 251]))
    const before = (await tasks()).length
    const success = page.locator('.el-message--success')
    await expect.poll(() => success.count(), { timeout: 10_000 }).toBe(0)
    await import_file(path)
    await page.waitForTimeout(800)
    expect(await success.count()).toBe(0)
    expect((await tasks()).length).toBe(before)
  })

  it('backs up the project as two-space JSON named with the UTC date', async () => {
    const date = new Date().toISOString().slice(0, 10)
    const { path, name } = await download(
      async () => (await more_action(page, '💾 备份')).click(),
      'backup.json',
    )
    await toast('备份成功').waitFor()
    expect(name).toBe(`gantt_backup_${date}.json`)
    const text = await readFile(path, 'utf8')
    const value = JSON.parse(text) as { tasks?: { name: string }[] }
    expect(text).toBe(JSON.stringify(value, null, 2))
    const names = (await tasks()).map((t) => t.name).sort()
    expect(value.tasks?.map((t) => t.name).sort()).toEqual(names)
  })
})
