import { beforeEach, describe, expect, it, vi } from 'vitest'
import { create_workspace } from './state'
import { fake_service, make_task, type Route } from './fixtures'
import { use_task_actions } from './task_actions'
import { use_task_editor } from './editor'
import { save_calendar } from './calendar_actions'

vi.mock('@frame/notify', () => ({
  notify_success: vi.fn(),
  notify_warning: vi.fn(),
  notify_error: vi.fn(),
}))
vi.mock('./confirm', () => ({ confirm_action: vi.fn(async () => true) }))
const notify = await import('@frame/notify')
const successes = () => vi.mocked(notify.notify_success).mock.calls.map((c) => c[0])

beforeEach(() => vi.clearAllMocks())

// Tasks 2 and 3 follow task 1; the service moves them by two days.
const MOVED = [
  make_task(2, { start_date: '2024-05-06', end_date: '2024-05-07' }),
  make_task(3, { start_date: '2024-05-08', end_date: '2024-05-08' }),
]

function setup(routes: Record<string, Route>) {
  const service = fake_service({
    // A failed reload keeps the list, so what the answers wrote into it stays.
    'GET /tasks': () => [500, {}],
    'GET /projects/12/schedule': () => [
      200,
      {
        auto_schedule: true,
        tasks: [{ id: 1, total_float: 0, critical: true }],
        violated_links: [],
      },
    ],
    ...routes,
  })
  const ws = create_workspace({ project_id: '12', client: service.client })
  ws.task_list = [make_task(1), make_task(2), make_task(3), make_task(4)]
  return { ws, seen: service.seen, actions: use_task_actions(ws), editor: use_task_editor(ws) }
}

type Setup = ReturnType<typeof setup>
const dates = (ws: Setup['ws']) => ws.task_list.map((t) => `${t.id} ${t.start_date}…${t.end_date}`)

describe('tasks moved by a change', () => {
  const answer = { rescheduled: MOVED }
  it.each<[string, Record<string, Route>, (s: Setup) => Promise<unknown>]>([
    [
      'a drag, whose own task the engine placed later than dropped',
      { 'PUT /tasks/1': () => [200, { ...make_task(1, { start_date: '2024-05-02' }), ...answer }] },
      ({ ws, actions }) => {
        const task = ws.task_list[0]!
        const dates = { start_date: '2024-05-01', end_date: '2024-05-04' }
        Object.assign(task, dates)
        return actions.reschedule({ task, kind: 'move', dates })
      },
    ],
    [
      'an editor save',
      { 'PUT /tasks/1': () => [200, answer] },
      ({ ws, editor }) => {
        editor.open_for(ws.task_list[0]!)
        return editor.save()
      },
    ],
    [
      'a single delete',
      { 'DELETE /tasks/4': () => [200, answer] },
      ({ ws, actions }) => actions.delete_one(ws.task_list[3]!),
    ],
    [
      'a batch delete, each moved task counted once',
      {
        'DELETE /tasks/1': () => [200, { rescheduled: [MOVED[0]] }],
        'DELETE /tasks/4': () => [200, answer],
      },
      ({ ws, actions }) => {
        ws.selected_task_ids = [1, 4]
        return actions.delete_selected()
      },
    ],
    [
      'a calendar save',
      { 'PUT /projects/12/calendar': () => [200, { project_id: 12, ...answer }] },
      ({ ws }) => save_calendar(ws, { working_weekdays: [1, 2, 3, 4, 5], exceptions: [] }),
    ],
  ])('%s: the list takes their dates and the toast counts them', async (_, routes, change) => {
    const s = setup(routes)
    await change(s)
    await new Promise((r) => setTimeout(r, 0))
    expect(dates(s.ws).filter((d) => /^[23] /.test(d))).toEqual([
      '2 2024-05-06…2024-05-07',
      '3 2024-05-08…2024-05-08',
    ])
    expect(successes()).toContain('已调整 2 个后续任务')
  })

  it('takes the stored dates of a dragged task, reads the facts anew while scheduling, and is silent when nothing else moved', async () => {
    const { ws, seen, actions } = setup({
      'PUT /tasks/1': () => [
        200,
        { ...make_task(1, { start_date: '2024-05-02', end_date: '2024-05-04' }), rescheduled: [] },
      ],
    })
    await ws.reload_schedule()
    expect([ws.auto_schedule, ws.critical_path_ids]).toEqual([true, [1]])
    const task = ws.task_list[0]!
    const dropped = { start_date: '2024-04-30', end_date: '2024-05-02' }
    Object.assign(task, dropped)
    await actions.reschedule({ task, kind: 'move', dates: dropped })
    await new Promise((r) => setTimeout(r, 0))
    expect(dates(ws)[0]).toBe('1 2024-05-02…2024-05-04')
    expect(successes()).toEqual(['"任务1" 已调整: 2024-04-30 → 2024-05-02'])
    expect(seen.map((r) => `${r.method} ${r.url}`)).toEqual([
      'GET /projects/12/schedule',
      'PUT /tasks/1',
      'GET /projects/12/schedule',
    ])
  })
})
