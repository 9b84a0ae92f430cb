import { beforeEach, describe, expect, it, vi } from 'vitest'
import { create_workspace } from './state'
import { fake_service, make_task, type Route } from './fixtures'
import { use_history_actions } from './history_actions'

vi.mock('@frame/notify', () => ({
  notify_success: vi.fn(),
  notify_warning: vi.fn(),
  notify_error: vi.fn(),
}))
const notify = await import('@frame/notify')

const CHANGES = [
  {
    revision: 5,
    label: '拖动 需求调研',
    kind: 'undo',
    user: 'admin',
    at: '2026-12-14T15:02:03Z',
    counts: { tasks: 1, resources: 0, links: 0, other: 0 },
  },
]

function setup(routes: Record<string, Route>) {
  const service = fake_service({
    // After the step, task 3 is gone and task 1 is back where it was.
    'GET /tasks': () => [200, [make_task(1, { start_date: '2024-05-02' }), make_task(2)]],
    'GET /resources': () => [200, []],
    'GET /baselines': () => [200, []],
    'GET /projects/7/calendar': () => [200, { working_weekdays: [1, 2, 3, 4, 5], exceptions: [] }],
    'GET /projects/7/schedule': () => [
      200,
      { auto_schedule: false, tasks: [], violated_links: [] },
    ],
    'GET /projects': () => [200, [{ id: 7, name: '新名字', color: '#111111' }]],
    'GET /projects/7/history': () => [
      200,
      { revision: 5, undo: null, redo: { label: '拖动 需求调研' }, changes: CHANGES },
    ],
    ...routes,
  })
  const ws = create_workspace({ project_id: '7', client: service.client })
  ws.task_list = [1, 2, 3].map((id) => make_task(id))
  ws.selected_task_ids = [3, 2]
  ws.current_task_id = 3
  return { ws, seen: service.seen, history: use_history_actions(ws) }
}

beforeEach(() => {
  vi.clearAllMocks()
  localStorage.clear()
})

describe('undo and redo', () => {
  it.each([
    ['undo', '已撤销: 拖动 需求调研'],
    ['redo', '已重做: 拖动 需求调研'],
  ] as const)(
    '%s reloads the project, keeps the selection that is left and says what it did',
    async (way, toast) => {
      localStorage.setItem('gantt_project_id', '7')
      const { ws, seen, history } = setup({
        [`POST /projects/7/${way}`]: () => [
          200,
          { revision: 6, label: '拖动 需求调研', undo: { label: '编辑 设计' }, redo: null },
        ],
      })
      await history[way]()
      expect(seen.filter((r) => r.method === 'GET').map((r) => r.url)).toEqual(
        expect.arrayContaining([
          '/tasks',
          '/resources',
          '/baselines',
          '/projects/7/calendar',
          '/projects/7/schedule',
          '/projects',
        ]),
      )
      expect(ws.task_list.map((t) => t.start_date)[0]).toBe('2024-05-02')
      expect([ws.selected_task_ids, ws.current_task_id]).toEqual([[2], null])
      expect(notify.notify_success).toHaveBeenCalledWith(toast)
      expect(localStorage.getItem('gantt_project_name')).toBe('新名字')
    },
  )

  it('shows a refusal’s own message and changes nothing', async () => {
    const detail = '无法撤销「拖动 需求调研」：任务「需求调研」之后已被修改'
    const { ws, seen, history } = setup({ 'POST /projects/7/undo': () => [409, { detail }] })
    await history.undo()
    expect(notify.notify_error).toHaveBeenCalledWith(detail)
    expect(seen.some((r) => r.url === '/tasks')).toBe(false)
    expect(ws.task_list).toHaveLength(3)
    expect(ws.selected_task_ids).toEqual([3, 2])
  })

  it('opens the panel on the newest change sets, with the step labels they came with', async () => {
    const { ws, history } = setup({})
    history.open_panel()
    await vi.waitFor(() => expect(history.state.changes).toEqual(CHANGES))
    expect(ws.history_visible).toBe(true)
    expect(ws.history.redo).toEqual({ label: '拖动 需求调研' })
  })
})
