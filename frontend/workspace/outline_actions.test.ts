import { beforeEach, describe, expect, it, vi } from 'vitest'
import type { Task } from '@frame/api/types'
import { create_workspace } from './state'
import { fake_service, make_task, type Route } from './fixtures'
import { outline_targets, use_outline_actions } from './outline_actions'
import { tree_rows } from './tree'

vi.mock('@frame/notify', () => ({
  notify_success: vi.fn(),
  notify_warning: vi.fn(),
  notify_error: vi.fn(),
}))
vi.mock('./confirm', () => ({ ask_summary_delete: vi.fn() }))
const notify = await import('@frame/notify')
const { ask_summary_delete } = await import('./confirm')

beforeEach(() => vi.clearAllMocks())

// 1 ┬ 2
//   └ 3
// 4
// 5
const PLAN = () => [
  make_task(1, { parent_id: null, position: 0 }),
  make_task(2, { parent_id: 1, position: 0 }),
  make_task(3, { parent_id: 1, position: 1 }),
  make_task(4, { parent_id: null, position: 1 }),
  make_task(5, { parent_id: null, position: 2 }),
]

describe('outline_targets', () => {
  const tree = tree_rows(PLAN())
  it.each([
    ['indent', [5, 4], [4, 5]], // tree order
    ['down', [4, 5], [5, 4]], // from the last
    ['outdent', [2, 3], [3, 2]],
    ['up', [1, 3, 4], [1, 4]], // 3 goes with its parent
  ] as const)('%s of %j sends %j', (move, ids, expected) => {
    expect(outline_targets(tree, ids, move)).toEqual(expected)
  })
})

/** A service that moves tasks as asked (renumbering left out) and answers with the record. */
function setup() {
  const stored = new Map<number, Task>(PLAN().map((t) => [t.id, t]))
  const routes: Record<string, Route> = { 'GET /tasks': () => [200, [...stored.values()]] }
  for (const id of stored.keys()) {
    routes[`POST /tasks/${id}/move`] = (config) => {
      const task = { ...stored.get(id)!, ...JSON.parse(config.data as string) }
      stored.set(id, task)
      return [200, { task, changed: [] }]
    }
  }
  const service = fake_service(routes)
  const ws = create_workspace({ project_id: '30', client: service.client })
  ws.task_list = PLAN()
  return { ws, seen: service.seen, actions: use_outline_actions(ws) }
}

describe('outline actions', () => {
  it('indents the ticked rows one after another, each on the tree the last answer left', async () => {
    const { ws, seen, actions } = setup()
    ws.selected_task_ids = [5, 4]
    await actions.move_rows('indent')
    expect(seen.map((r) => [r.url, r.body])).toEqual([
      ['/tasks/4/move', { parent_id: 1, position: 2 }],
      ['/tasks/5/move', { parent_id: 1, position: 3 }],
    ])
    expect(ws.filtered_tasks.map((t) => [t.id, ws.row_of(t.id)!.wbs])).toEqual([
      [1, '1'],
      [2, '1.1'],
      [3, '1.2'],
      [4, '1.3'],
      [5, '1.4'],
    ])
  })

  it('moves the current row when nothing is ticked, and sends nothing it cannot move', async () => {
    const { ws, seen, actions } = setup()
    ws.current_task_id = 1
    await actions.move_rows('outdent')
    await actions.move_rows('up')
    expect(seen).toEqual([])
    await actions.move_rows('down')
    expect(seen.map((r) => [r.url, r.body])).toEqual([
      ['/tasks/1/move', { parent_id: null, position: 1 }],
    ])
  })

  it('moves a dropped row beside its target, and sends nothing for a drop into its own subtree', async () => {
    const { ws, seen, actions } = setup()
    await actions.drop(1, 2, 'below') // a summary into its own subtree
    await actions.drop(3, 3, 'above')
    expect(seen).toEqual([])
    await actions.drop(5, 3, 'above')
    expect(seen.map((r) => [r.url, r.body])).toEqual([
      ['/tasks/5/move', { parent_id: 1, position: 1 }],
    ])
    expect(ws.task_list.find((t) => t.id === 5)).toMatchObject({ parent_id: 1, position: 1 })
  })

  it('moves a summary by working days in one request, and puts back a drop on the same day', async () => {
    const group = make_task(1, { is_summary: true, start_date: '2024-05-06' })
    const { client, seen } = fake_service({
      'POST /tasks/1/shift': () => [200, { task: { ...group, start_date: '2024-05-09' } }],
      'GET /tasks': () => [200, [group]],
    })
    const ws = create_workspace({ project_id: '30', client })
    ws.task_list = [group]
    const actions = use_outline_actions(ws)
    await actions.shift(group, 3)
    expect(seen.map((r) => [r.url, r.body])).toEqual([['/tasks/1/shift', { days: 3 }]])
    expect(ws.task_list[0]!.start_date).toBe('2024-05-09')
    await actions.shift(group, 0)
    await vi.waitFor(() => expect(ws.task_list[0]!.start_date).toBe('2024-05-06'))
  })

  it('a refused move tells the service’s reason and reloads', async () => {
    const { client, seen } = fake_service({
      'POST /tasks/2/move': () => [400, { detail: '不能把任务移到它自身或其下级之下' }],
      'GET /tasks': () => [200, []],
    })
    const ws = create_workspace({ project_id: '30', client })
    ws.task_list = PLAN()
    ws.current_task_id = 2
    await use_outline_actions(ws).move_rows('outdent')
    expect(vi.mocked(notify.notify_error)).toHaveBeenCalledWith('不能把任务移到它自身或其下级之下')
    expect(seen.map((r) => `${r.method} ${r.url}`)).toEqual(['POST /tasks/2/move', 'GET /tasks'])
  })

  it.each([
    ['delete', { children: 'delete' }, 2],
    ['keep', { children: 'keep' }, 2],
    [null, undefined, 0],
  ] as const)('deleting a summary, the answer %s sends %j', async (choice, params, requests) => {
    vi.mocked(ask_summary_delete).mockResolvedValue(choice)
    let sent_params: unknown
    const { client, seen } = fake_service({
      'DELETE /tasks/1': (config) => ((sent_params = config.params), [200, { changed: [] }]),
      'GET /tasks': () => [200, []],
    })
    const ws = create_workspace({ project_id: '30', client })
    expect(await use_outline_actions(ws).delete_summary(make_task(1))).toBe(choice !== null)
    expect(sent_params).toEqual(params)
    expect(seen).toHaveLength(requests)
  })
})
