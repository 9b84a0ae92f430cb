import { beforeEach, describe, expect, it, vi } from 'vitest'
import { create_workspace } from './state'
import { fake_service, make_task, type Route } from './fixtures'
import { use_task_actions } from './task_actions'
import { use_task_editor } from './editor'
import { copy_entries } from './selection'

vi.mock('@frame/notify', () => ({
  notify_success: vi.fn(),
  notify_warning: vi.fn(),
  notify_error: vi.fn(),
}))
vi.mock('./confirm', () => ({ confirm_action: vi.fn(async () => true) }))
const notify = await import('@frame/notify')
const { confirm_action } = await import('./confirm')

const toasts = () => ({
  success: vi.mocked(notify.notify_success).mock.calls.map((c) => c[0]),
  warning: vi.mocked(notify.notify_warning).mock.calls.map((c) => c[0]),
  error: vi.mocked(notify.notify_error).mock.calls.map((c) => c[0]),
})

function setup(routes: Record<string, Route> = {}) {
  const service = fake_service({ 'GET /tasks': () => [200, []], ...routes })
  const ws = create_workspace({ project_id: '12', client: service.client })
  ws.task_list = [make_task(1), make_task(2, { name: 'Hidden' }), make_task(3), make_task(4)]
  return { ws, seen: service.seen, actions: use_task_actions(ws), editor: use_task_editor(ws) }
}

const sent = (seen: { method: string; url: string }[], method: string) =>
  seen.filter((r) => r.method === method).map((r) => r.url)

beforeEach(() => {
  vi.clearAllMocks()
  vi.mocked(confirm_action).mockResolvedValue(true)
})

describe('batch delete', () => {
  it('deletes every selected id in order, hidden ones included, and empties the selection', async () => {
    const { ws, seen, actions } = setup({ 'DELETE /tasks/:id': () => [200, null] })
    ws.selected_task_ids = [3, 2]
    ws.search_keyword = 'hidden-by-nothing'
    await actions.delete_selected()
    expect(confirm_action).toHaveBeenCalledWith('确定删除选中的 2 个任务？', '批量删除')
    expect(sent(seen, 'DELETE')).toEqual(['/tasks/3', '/tasks/2'])
    expect(toasts()).toEqual({ success: ['已删除 2 个任务'], warning: [], error: [] })
    expect(ws.selected_task_ids).toEqual([])
    expect(ws.select_all_ticked).toBe(false)
    expect(sent(seen, 'GET')).toEqual(['/tasks'])
  })

  it('counts 404 as deleted, reports other failures and keeps those selected', async () => {
    const { ws, seen, actions } = setup({
      'DELETE /tasks/1': () => [200, null],
      'DELETE /tasks/3': () => [500, {}],
      // 99 is unknown to the service: 404
    })
    ws.selected_task_ids = [1, 99, 3]
    await actions.delete_selected()
    expect(sent(seen, 'DELETE')).toEqual(['/tasks/1', '/tasks/99', '/tasks/3'])
    expect(toasts().success).toEqual(['已删除 2 个任务'])
    expect(toasts().error).toEqual(['1 个任务删除失败'])
    expect(ws.selected_task_ids).toEqual([3])
  })

  it('does nothing without a selection or when cancelled', async () => {
    const { ws, seen, actions } = setup()
    await actions.delete_selected()
    vi.mocked(confirm_action).mockResolvedValue(false)
    ws.selected_task_ids = [1]
    await actions.delete_selected()
    expect(seen).toEqual([])
    expect(ws.selected_task_ids).toEqual([1])
    expect(toasts().success).toEqual([])
  })
})

describe('copy and paste', () => {
  it('copies only shown selected tasks and pastes them twice as new tasks', async () => {
    const { ws, seen, actions } = setup({ 'POST /tasks': () => [200, {}] })
    ws.selected_task_ids = [2, 1]
    ws.search_keyword = '任务'
    actions.copy_selected()
    expect(toasts().success).toEqual(['已复制 1 个任务到剪贴板'])
    expect(ws.selected_task_ids).toEqual([2, 1])
    await actions.paste_clipboard()
    await actions.paste_clipboard()
    const posts = seen.filter((r) => r.method === 'POST').map((r) => r.body)
    expect(posts).toHaveLength(2)
    expect(posts[1]).toMatchObject({ name: '任务1 (副本)', project_id: 12, dependencies: [] })
    expect(posts[1]).not.toHaveProperty('id')
    expect(toasts().success.slice(1)).toEqual(['已粘贴 1 个任务', '已粘贴 1 个任务'])
  })

  it('copying when every selected task is hidden empties the clipboard', () => {
    const { ws, actions } = setup()
    ws.task_clipboard = copy_entries(ws.task_list, [1])
    ws.selected_task_ids = [2]
    ws.search_keyword = 'nothing matches'
    actions.copy_selected()
    expect(ws.task_clipboard).toEqual([])
    expect(toasts().success).toEqual(['已复制 0 个任务到剪贴板'])
  })

  it('stops at the first failed paste without reloading', async () => {
    let n = 0
    const { ws, seen, actions } = setup({
      'POST /tasks': () => (++n === 2 ? [500, {}] : [200, {}]),
    })
    ws.selected_task_ids = [1, 3, 4]
    actions.copy_selected()
    await actions.paste_clipboard()
    expect(sent(seen, 'POST')).toHaveLength(2)
    expect(sent(seen, 'GET')).toEqual([])
    expect(toasts().error).toEqual(['粘贴失败'])
    expect(ws.task_clipboard).toHaveLength(3)
  })
})

describe('a created or pasted task', () => {
  it.each([
    ['created in the editor', 'editor', [{ id: 9 }], 9],
    ['pasted, the first of two copies', 'paste', [{ id: 20 }, { id: 21 }], 20],
    ['created with an answer without id', 'editor', [{}], null],
  ] as const)('%s becomes the current row and is revealed', async (_, how, answers, id) => {
    let n = 0
    const { ws, actions, editor } = setup({ 'POST /tasks': () => [201, answers[n++]] })
    if (how === 'editor') {
      editor.open_new()
      Object.assign(ws.task_form, { name: 'a', start_date: '2024-05-01', end_date: '2024-05-02' })
      await editor.save()
    } else {
      ws.selected_task_ids = [1, 3]
      actions.copy_selected()
      await actions.paste_clipboard()
    }
    expect(ws.current_task_id).toBe(id)
    expect(ws.chart_request).toEqual(
      id === null ? null : { kind: 'reveal', id, seq: expect.any(Number) },
    )
  })
})

describe('single delete', () => {
  it.each([
    [true, 200, ['已删除'], ['/tasks']],
    [true, 500, [], []],
    [false, 200, [], []],
  ])('confirmed %s, answered %i', async (confirmed, status, success, reloads) => {
    const { ws, seen, actions } = setup({ 'DELETE /tasks/2': () => [status, null] })
    vi.mocked(confirm_action).mockResolvedValue(confirmed)
    await actions.delete_one(ws.task_list[1]!)
    expect(confirm_action).toHaveBeenCalledWith('确定删除任务"Hidden"？', '确认删除')
    expect(toasts().success).toEqual(success)
    expect(toasts().error).toEqual([])
    expect(sent(seen, 'GET')).toEqual(reloads)
  })
})

describe('task editor', () => {
  it.each([
    ['', '2024-05-01', '2024-05-02'],
    ['x', '', '2024-05-02'],
    ['x', '2024-05-01', null],
  ])('refuses name %j, start %j, end %j', async (name, start_date, end_date) => {
    const { ws, seen, editor } = setup()
    editor.open_new()
    Object.assign(ws.task_form, { name, start_date, end_date })
    await editor.save()
    expect(toasts().warning).toEqual(['请填写完整信息'])
    expect(seen).toEqual([])
    expect(ws.editor_visible).toBe(true)
  })

  it('refuses an end date before the start date: nothing sent, the dialog stays open', async () => {
    const { ws, seen, editor } = setup({ 'PUT /tasks/1': () => [200, {}] })
    editor.open_for(ws.task_list[0]!)
    Object.assign(ws.task_form, { start_date: '2024-05-09', end_date: '2024-05-01' })
    await editor.save()
    expect(seen).toEqual([])
    expect(toasts()).toEqual({ success: [], warning: [], error: [] })
    expect([ws.editor_visible, ws.task_form.end_date]).toEqual([true, '2024-05-01'])
  })

  it('creates a task with project id and no id; a blank-looking name passes', async () => {
    const { ws, seen, editor } = setup({ 'POST /tasks': () => [200, {}] })
    editor.open_for(ws.task_list[0]!)
    editor.reset()
    editor.open_new()
    Object.assign(ws.task_form, { name: '  ', start_date: '2024-05-01', end_date: '2024-05-09' })
    ws.task_form.color = null
    await editor.save()
    const post = seen.find((r) => r.method === 'POST')!
    expect(post.body).toEqual({
      name: '  ',
      start_date: '2024-05-01',
      end_date: '2024-05-09',
      progress: 0,
      status: 'not_started',
      notes: '',
      is_milestone: false,
      assignee_id: null,
      color: null,
      dependencies: [],
      project_id: 12,
    })
    expect(toasts().success).toEqual(['已添加'])
    expect([ws.editor_visible, ws.editing_task_id]).toEqual([false, null])
    expect(sent(seen, 'GET')).toEqual(['/tasks'])
  })

  it('edits an independent copy and updates with all fields and the id', async () => {
    const { ws, seen, editor } = setup({ 'PUT /tasks/3': () => [200, {}] })
    ws.task_list[2]!.dependencies = [1]
    editor.open_for(ws.task_list[2]!)
    ws.task_form.dependencies.push(4)
    ws.task_form.progress = 100
    expect(ws.task_list[2]!.dependencies).toEqual([1])
    await editor.save()
    expect(seen[0]).toMatchObject({
      url: '/tasks/3',
      body: { id: 3, progress: 100, status: 'in_progress', dependencies: [1, 4] },
    })
    expect(seen[0]!.body).not.toHaveProperty('project_id')
    expect(toasts().success).toEqual(['已更新'])
  })

  it('reuses a resource of the typed name and creates none', async () => {
    const { ws, seen, editor } = setup({ 'POST /tasks': () => [200, {}] })
    ws.resource_list = [{ id: 8, name: '王五', role: '' }]
    editor.open_new()
    Object.assign(ws.task_form, { name: 'a', start_date: '2024-05-01', end_date: '2024-05-01' })
    ws.task_form.assignee_id = ' 王五 '
    await editor.save()
    expect(sent(seen, 'POST')).toEqual(['/tasks'])
    expect(seen[0]!.body).toMatchObject({ assignee_id: 8 })
  })

  it('creates a typed assignee once, even when the save fails and is retried', async () => {
    let put_status = 500
    const { ws, seen, editor } = setup({
      'POST /resources': () => [200, { id: 31, name: '赵六', role: '' }],
      'GET /resources': () => [200, []],
      'PUT /tasks/1': () => [put_status, {}],
    })
    editor.open_for(ws.task_list[0]!)
    ws.task_form.assignee_id = '  赵六'
    await editor.save()
    expect(seen[0]).toMatchObject({
      url: '/resources',
      body: { name: '赵六', role: '', project_id: 12 },
    })
    expect(toasts().error).toEqual(['保存失败'])
    expect(ws.editor_visible).toBe(true)
    expect(ws.task_form.assignee_id).toBe(31)
    put_status = 200
    await editor.save()
    expect(sent(seen, 'POST')).toEqual(['/resources'])
    expect(seen.filter((r) => r.method === 'PUT').at(-1)!.body).toMatchObject({ assignee_id: 31 })
  })

  it('stops with the typed name when the assignee cannot be created', async () => {
    const { ws, seen, editor } = setup({ 'POST /resources': () => [500, {}] })
    editor.open_new()
    Object.assign(ws.task_form, { name: 'a', start_date: '2024-05-01', end_date: '2024-05-01' })
    ws.task_form.assignee_id = ' 钱七 '
    await editor.save()
    expect(toasts().error).toEqual(['添加负责人失败: 钱七'])
    expect(sent(seen, 'POST')).toEqual(['/resources'])
    expect(ws.editor_visible).toBe(true)
  })
})

describe('a bar dragged in the chart', () => {
  it.each([
    ['move', '2024-03-11', '2024-03-13', '"任务1" 已调整: 2024-03-11 → 2024-03-13'],
    ['left', '2024-03-12', '2024-03-12', '"任务1" 起始日期已调整: 2024-03-12 → 2024-03-12'],
    ['right', '2024-03-10', '2024-03-13', '"任务1" 结束日期已调整: 2024-03-10 → 2024-03-13'],
  ] as const)(
    'a %s drag to %s … %s is saved as those two dates: %s',
    async (kind, start_date, end_date, text) => {
      const { ws, seen, actions } = setup({ 'PUT /tasks/:id': () => [200, {}] })
      const task = ws.task_list[0]!
      Object.assign(task, { start_date, end_date })
      await actions.reschedule({ task, kind, dates: { start_date, end_date } })
      expect(seen).toEqual([{ method: 'PUT', url: '/tasks/1', body: { start_date, end_date } }])
      expect(toasts()).toEqual({ success: [text], warning: [], error: [] })
      expect(ws.task_list[0]).toBe(task)
    },
  )

  it('a failed save says so and reloads the stored dates', async () => {
    const stored = make_task(1, { start_date: '2024-03-10', end_date: '2024-03-12' })
    const { ws, seen, actions } = setup({
      'PUT /tasks/:id': () => [500, {}],
      'GET /tasks': () => [200, [stored]],
    })
    const task = ws.task_list[0]!
    const dates = { start_date: '2024-03-11', end_date: '2024-03-13' }
    Object.assign(task, dates)
    await actions.reschedule({ task, kind: 'move', dates })
    await new Promise((r) => setTimeout(r, 0))
    expect(seen.map((r) => `${r.method} ${r.url}`)).toEqual(['PUT /tasks/1', 'GET /tasks'])
    expect(toasts()).toEqual({ success: [], warning: [], error: ['拖拽更新失败'] })
    expect(ws.task_list).toEqual([stored])
  })
})
