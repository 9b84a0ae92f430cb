import { describe, expect, it, vi } from 'vitest'
import type { TaskLink } from '@frame/api/types'
import { links_field, links_for, stored_links } from './link_form'
import { fake_service, make_task } from './fixtures'
import { create_workspace } from './state'
import { use_task_editor } from './editor'

vi.mock('@frame/notify', () => ({
  notify_success: vi.fn(),
  notify_warning: vi.fn(),
  notify_error: vi.fn(),
}))

const link = (predecessor_id: number, type: TaskLink['type'] = 'FS', lag = 0): TaskLink => ({
  predecessor_id,
  type,
  lag,
})

describe('the links of the chosen predecessors', () => {
  it("keeps a kept predecessor's type and lag, drops removed ones, adds new ones plain, in the chosen order", () => {
    expect(links_for([5, 3, 9], [link(3, 'SS', -2), link(4, 'FF', 1), link(5)])).toEqual([
      link(5),
      link(3, 'SS', -2),
      link(9),
    ])
  })

  it.each([
    [
      'links as stored',
      { dependencies: [3, 4], links: [link(3, 'SF', 2), link(4)] },
      [link(3, 'SF', 2), link(4)],
    ],
    ['predecessors alone, from before links had types', { dependencies: [3] }, [link(3)]],
    ['nothing', { dependencies: [] }, []],
  ])('a stored task with %s', (_, task, links) => {
    expect(stored_links(task as never)).toEqual(links)
  })
})

describe('what a save sends of them', () => {
  it.each([
    ['plain links, plain before', [link(3)], [link(3)], false],
    ['a new task without predecessors', [], [], false],
    ['a lag', [link(3, 'FS', 1)], [link(3)], true],
    ['a type', [link(3, 'SS')], [], true],
    ['a link made plain again', [link(3)], [link(3, 'FF', 2)], true],
  ])('%s: links sent %s', (_, now, stored, sent) => {
    expect(links_field(now, stored)).toEqual(sent ? { links: now } : {})
  })
})

const notify = await import('@frame/notify')

describe('an editor save', () => {
  it('sends the links with their types and lags beside the predecessors, and a changed manual mode', async () => {
    const { client, seen } = fake_service({
      'PUT /tasks/3': () => [200, {}],
      'GET /tasks': () => [200, []],
    })
    const ws = create_workspace({ project_id: '1', client })
    ws.task_list = [make_task(1), make_task(2), make_task(3, { dependencies: [1] })]
    const editor = use_task_editor(ws)
    editor.open_for(ws.task_list[2]!)
    ws.task_form.dependencies.push(2)
    ws.task_form.links = [link(1, 'SS', -1)] // the editor has not yet added 2
    ws.task_form.manual = true
    await editor.save()
    expect(seen[0]!.body).toMatchObject({
      dependencies: [1, 2],
      links: [link(1, 'SS', -1), link(2)],
      manual: true,
    })
  })

  it.each([
    [true, '形成循环依赖: 设计 → 开发 → 设计'],
    [false, '保存失败'],
  ])('refused while scheduling automatically %s, says %s and stays open', async (auto, message) => {
    const { client } = fake_service({
      'PUT /tasks/1': () => [400, { detail: '形成循环依赖: 设计 → 开发 → 设计' }],
    })
    const ws = create_workspace({ project_id: '1', client })
    ws.auto_schedule = auto
    ws.task_list = [make_task(1, { dependencies: [2] }), make_task(2, { dependencies: [1] })]
    const editor = use_task_editor(ws)
    editor.open_for(ws.task_list[0]!)
    await editor.save()
    expect(vi.mocked(notify.notify_error)).toHaveBeenLastCalledWith(message)
    expect(ws.editor_visible).toBe(true)
  })
})
