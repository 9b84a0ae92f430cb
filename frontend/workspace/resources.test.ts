import { beforeEach, describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import { assigned_task_counts, resource_name_problem } from './resources'
import {
  add_resource,
  delete_resource,
  delete_ticked_resources,
  type ResourceWorkspace,
} from './resource_actions'
import { fake_service, make_task, type Route } from './fixtures'

vi.mock('@frame/notify', () => ({
  notify_success: vi.fn(),
  notify_warning: vi.fn(),
  notify_error: vi.fn(),
}))
const notify = await import('@frame/notify')

describe('resource_name_problem', () => {
  const list = [{ name: '张三' }, { name: 'Alice' }]
  it.each([
    ['', '请输入资源名称'],
    ['   ', '请输入资源名称'],
    ['张三', '资源已存在'],
    ['  张三 ', '资源已存在'],
    ['alice', null],
    ['李四', null],
  ])('%j gives %j', (input, problem) => {
    expect(resource_name_problem(input, list)).toBe(problem)
  })
})

it('assigned_task_counts counts tasks per assignee id', () => {
  const tasks = [1, 1, 2, null].map((assignee_id, i) => make_task(i, { assignee_id }))
  expect([...assigned_task_counts(tasks)]).toEqual([
    [1, 2],
    [2, 1],
  ])
})

describe('resource actions', () => {
  function workspace(routes: Record<string, Route>) {
    const { client, seen } = fake_service(routes)
    const ws = reactive<ResourceWorkspace>({
      client,
      current_project_id: '4',
      resource_list: [{ id: 1, name: '张三', role: '' }],
      task_list: [],
      resource_name_input: '',
      resource_role_input: '',
      ticked_resource_ids: [],
      reload_resources: vi.fn(async () => {}),
      reload_tasks: vi.fn(async () => {}),
    })
    return { ws, seen }
  }
  beforeEach(() => vi.clearAllMocks())

  it('add sends the trimmed name, keeps the inputs on failure and empties them on success', async () => {
    let status = 500
    const { ws, seen } = workspace({ 'POST /resources': () => [status, { id: 2 }] })
    ws.resource_name_input = ' 张三 '
    await add_resource(ws)
    expect(notify.notify_warning).toHaveBeenCalledWith('资源已存在')
    expect(seen).toEqual([])

    ws.resource_name_input = ' 李四 '
    await add_resource(ws)
    expect(seen[0]?.body).toEqual({ name: '李四', role: '', project_id: 4 })
    expect(notify.notify_error).toHaveBeenCalledWith('添加失败')
    expect(ws.resource_name_input).toBe(' 李四 ')

    status = 200
    ws.resource_role_input = '开发 '
    await add_resource(ws)
    expect(seen[1]?.body).toEqual({ name: '李四', role: '开发 ', project_id: 4 })
    expect(notify.notify_success).toHaveBeenCalledWith('资源已添加')
    expect(ws).toMatchObject({ resource_name_input: '', resource_role_input: '' })
    expect(ws.reload_resources).toHaveBeenCalledOnce()
    expect(ws.reload_tasks).not.toHaveBeenCalled()
  })

  it.each([
    [200, '资源已删除', true],
    [404, '资源已删除', true],
    [500, '删除失败', false],
  ])('single delete answered %i shows %s', async (status, message, reloads) => {
    const { ws } = workspace({ 'DELETE /resources/:id': () => [status, null] })
    ws.ticked_resource_ids = [1, 5]
    await delete_resource(ws, 1)
    expect(ws.ticked_resource_ids).toEqual(reloads ? [5] : [1, 5])
    const toast = reloads ? notify.notify_success : notify.notify_error
    expect(toast).toHaveBeenCalledExactlyOnceWith(message)
    expect(vi.mocked(ws.reload_resources).mock.calls.length).toBe(reloads ? 1 : 0)
    expect(vi.mocked(ws.reload_tasks).mock.calls.length).toBe(reloads ? 1 : 0)
  })

  it('batch delete asks, counts what is gone (404 included) and reports the failures', async () => {
    const answers: Record<string, number> = {
      '/resources/1': 500,
      '/resources/2': 404,
      '/resources/3': 200,
    }
    const { ws, seen } = workspace({
      'DELETE /resources/:id': (config) => [answers[config.url!]!, null],
    })
    const no = vi.fn(async () => false)
    await delete_ticked_resources(ws, no)
    expect(no).not.toHaveBeenCalled()

    ws.ticked_resource_ids = [1, 2, 3]
    await delete_ticked_resources(ws, no)
    expect(no).toHaveBeenCalledWith(
      '确定删除选中的 3 个资源？关联的任务负责人将被清除。',
      '批量删除',
    )
    expect(seen).toEqual([])

    await delete_ticked_resources(ws, async () => true)
    expect(seen.map((r) => r.url)).toEqual(['/resources/1', '/resources/2', '/resources/3'])
    expect(notify.notify_success).toHaveBeenCalledExactlyOnceWith('已删除 2 个资源')
    expect(notify.notify_error).toHaveBeenCalledExactlyOnceWith('1 个资源删除失败')
    expect(ws.ticked_resource_ids).toEqual([])
    expect(ws.reload_resources).toHaveBeenCalledOnce()
    expect(ws.reload_tasks).toHaveBeenCalledOnce()
  })
})
