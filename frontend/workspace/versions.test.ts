// The plumbing between the workspace's writes and the project's history:
// which gesture each write names, the version it is based on, the refusal of
// a stale one, and the versions every answer leaves in the list.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { Task } from '@frame/api/types'
import { create_workspace, type Workspace } from './state'
import { fake_service, make_task, type Route } from './fixtures'
import { use_task_actions } from './task_actions'
import { use_outline_actions } from './outline_actions'
import { form_from_task, use_task_editor } from './editor'

vi.mock('@frame/notify', () => ({
  notify_success: vi.fn(),
  notify_warning: vi.fn(),
  notify_error: vi.fn(),
}))
vi.mock('./confirm', () => ({ confirm_action: vi.fn(async () => true) }))
const notify = await import('@frame/notify')

const HEAD = { revision: 4, undo: { label: '拖动 任务1' }, redo: null }

function setup(routes: Record<string, Route> = {}) {
  const service = fake_service({
    'GET /tasks': () => [200, ws.task_list],
    'GET /projects/12/history': () => [200, HEAD],
    ...routes,
  })
  const ws: Workspace = create_workspace({ project_id: '12', client: service.client })
  ws.task_list = [1, 2, 3].map((id) => make_task(id, { version: 3 }))
  const actions = use_task_actions(ws)
  const outline = use_outline_actions(ws)
  const editor = use_task_editor(ws)
  const writes = () => service.seen.filter((r) => r.method !== 'GET')
  return { ws, seen: service.seen, writes, actions, outline, editor }
}

type Setup = ReturnType<typeof setup>

const header = (r: { headers: { get(name: string): unknown } }, name: string) =>
  r.headers.get(name) ?? undefined

const stored = (id: number, over: Partial<Task>) => make_task(id, { version: 3, ...over })

beforeEach(() => {
  vi.clearAllMocks()
})

afterEach(() => {
  vi.useRealTimers()
})

describe('gestures and versions of the writes', () => {
  const answer =
    (id: number, over: Partial<Task> = {}): Route =>
    () => [200, stored(id, { version: 4, ...over })]
  it.each<[string, (s: Setup) => Promise<unknown>, string, string | undefined]>([
    [
      'a bar moved',
      ({ ws, actions }) =>
        actions.reschedule({
          task: ws.task_list[0]!,
          kind: 'move',
          dates: { start_date: '2024-05-06', end_date: '2024-05-08' },
        }),
      'drag',
      '3',
    ],
    [
      'a bar’s end dragged',
      ({ ws, actions }) =>
        actions.reschedule({
          task: ws.task_list[0]!,
          kind: 'right',
          dates: { start_date: '2024-05-01', end_date: '2024-05-09' },
        }),
      'resize',
      '3',
    ],
    [
      'the editor’s save',
      ({ ws, editor }) => editor.store({ ...form_from_task(ws.task_list[0]!), name: 'x' }, 1),
      'edit',
      '3',
    ],
    [
      'a progress typed alone',
      ({ ws, editor }) => editor.store({ ...form_from_task(ws.task_list[0]!), progress: 60 }, 1),
      'progress',
      '3',
    ],
    ['a summary bar moved', ({ ws, outline }) => outline.shift(ws.task_list[0]!, 2), 'drag', '3'],
    [
      'a new task',
      ({ editor }) =>
        editor.store({ ...form_from_task(make_task(9)), id: undefined, version: undefined }, null),
      'create',
      undefined,
    ],
  ])('%s names its gesture and the version it was based on', async (_, act, kind, version) => {
    const s = setup({
      'PUT /tasks/:id': answer(1),
      'POST /tasks/1/shift': () => [200, { task: stored(1, { version: 4 }) }],
      'POST /tasks': answer(9),
    })
    await act(s)
    const [write] = s.writes()
    expect(header(write!, 'X-Gesture')).toBe(kind)
    expect(header(write!, 'If-Match')).toBe(version)
  })

  it.each<[string, (s: Setup) => Promise<unknown>, string, number]>([
    [
      'batch delete',
      ({ ws, actions }) => {
        ws.selected_task_ids = [1, 2, 3]
        return actions.delete_selected()
      },
      'delete',
      3,
    ],
    [
      'paste of several tasks',
      ({ ws, actions }) => {
        ws.selected_task_ids = [2, 3]
        actions.copy_selected()
        return actions.paste_clipboard()
      },
      'paste',
      2,
    ],
    [
      'indent of several rows',
      ({ ws, outline }) => {
        ws.selected_task_ids = [2, 3]
        return outline.move_rows('indent')
      },
      'indent',
      2,
    ],
  ])(
    '%s is one gesture: one token on every request, a new one next time',
    async (_, act, kind, count) => {
      const s = setup({
        'DELETE /tasks/:id': () => [200, null],
        'POST /tasks': answer(9),
        'POST /tasks/2/move': () => [200, { task: stored(2, { parent_id: 1, version: 4 }) }],
        'POST /tasks/3/move': () => [200, { task: stored(3, { parent_id: 1, version: 4 }) }],
      })
      await act(s)
      const first = s.writes()
      expect(first).toHaveLength(count)
      expect(first.map((w) => header(w, 'X-Gesture'))).toEqual(Array(count).fill(kind))
      const token = header(first[0]!, 'X-Gesture-Id')
      expect(first.map((w) => header(w, 'X-Gesture-Id'))).toEqual(Array(count).fill(token))
      s.ws.task_list = [1, 2, 3].map((id) => make_task(id, { version: 3 }))
      await act(s)
      expect(header(s.writes()[count]!, 'X-Gesture-Id')).not.toBe(token)
    },
  )

  it('refreshes the undo labels once after a batch, not once per write', async () => {
    vi.useFakeTimers()
    const s = setup({ 'DELETE /tasks/:id': () => [200, null] })
    s.ws.selected_task_ids = [1, 2, 3]
    await s.actions.delete_selected()
    await vi.advanceTimersByTimeAsync(1000)
    const heads = s.seen.filter((r) => r.url === '/projects/12/history')
    expect(heads).toHaveLength(1)
    expect(s.ws.history.undo).toEqual({ label: '拖动 任务1' })
  })
})

describe('versions the answers leave', () => {
  // Each answer brings task 2 at version 8; the next drag of task 2 must be based on it.
  it.each<[string, Record<string, Route>, (s: Setup) => Promise<unknown>]>([
    [
      'its own answer',
      { 'PUT /tasks/2': () => [200, stored(2, { version: 8 })] },
      ({ editor, ws }) => editor.store({ ...form_from_task(ws.task_list[1]!), name: 'y' }, 2),
    ],
    [
      'a roll-up in `changed`',
      {
        'PUT /tasks/1': () => [
          200,
          { ...stored(1, { version: 4 }), changed: [stored(2, { version: 8 })] },
        ],
      },
      ({ editor, ws }) => editor.store({ ...form_from_task(ws.task_list[0]!), name: 'y' }, 1),
    ],
    [
      'a move of the automatic schedule in `rescheduled`',
      {
        'PUT /tasks/1': () => [
          200,
          { ...stored(1, { version: 4 }), rescheduled: [stored(2, { version: 8 })] },
        ],
      },
      ({ ws, actions }) =>
        actions.reschedule({
          task: ws.task_list[0]!,
          kind: 'move',
          dates: { start_date: '2024-05-06', end_date: '2024-05-08' },
        }),
    ],
    [
      'an indent that moved it',
      {
        'POST /tasks/3/move': () => [
          200,
          { task: stored(3, {}), changed: [stored(2, { version: 8 })] },
        ],
      },
      ({ ws, outline }) => {
        ws.current_task_id = 3
        return outline.move_rows('indent')
      },
    ],
  ])('%s', async (_, routes, act) => {
    const s = setup({ ...routes, 'PUT /tasks/:id': () => [200, stored(2, { version: 9 })] })
    // The reload after a save answers what the list holds: no fresher than the answers.
    await act(s)
    await vi.waitFor(() => expect(s.ws.task_list.find((t) => t.id === 2)?.version).toBe(8))
    const before = s.writes().length
    await s.actions.reschedule({
      task: s.ws.task_list.find((t) => t.id === 2)!,
      kind: 'move',
      dates: { start_date: '2024-05-06', end_date: '2024-05-08' },
    })
    expect(header(s.writes()[before]!, 'If-Match')).toBe('8')
  })
})

describe('a stale write', () => {
  const refused: Route = () => [
    409,
    {
      detail: '任务「需求调研」已被修改，已载入最新内容',
      current: stored(1, { name: '需求调研', end_date: '2024-05-20', version: 6 }),
    },
  ]

  it.each<[string, (s: Setup) => Promise<unknown>]>([
    [
      'from a drag',
      ({ ws, actions }) =>
        actions.reschedule({
          task: ws.task_list[0]!,
          kind: 'move',
          dates: { start_date: '2024-05-06', end_date: '2024-05-08' },
        }),
    ],
    [
      'from the editor',
      ({ ws, editor }) => {
        ws.editing_task_id = 1
        ws.task_form = { ...form_from_task(ws.task_list[0]!), name: 'typed' }
        ws.editor_visible = true
        return editor.save()
      },
    ],
  ])('%s takes in the stored record and says so', async (_, act) => {
    const s = setup({ 'PUT /tasks/1': refused })
    await act(s)
    const task = s.ws.task_list[0]!
    expect([task.name, task.end_date, task.version]).toEqual(['需求调研', '2024-05-20', 6])
    expect(notify.notify_warning).toHaveBeenCalledWith('任务「需求调研」已被修改，已载入最新内容')
    expect(notify.notify_error).not.toHaveBeenCalled()
    // An open editor shows the stored task, ready for a save based on it.
    if (s.ws.editor_visible) expect(s.ws.task_form).toMatchObject({ name: '需求调研', version: 6 })
  })
})
