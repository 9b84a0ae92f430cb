import { describe, expect, it, vi } from 'vitest'
import { create_workspace } from './state'
import { fake_service, make_task } from './fixtures'

describe('workspace state', () => {
  it('filtered_tasks holds the very records of task_list and follows answered edits', () => {
    const ws = create_workspace({ project_id: '1', client: fake_service().client })
    ws.task_list = [make_task(1), make_task(2, { name: 'Alpha' })]
    ws.search_keyword = 'alpha'
    expect(ws.filtered_tasks).toHaveLength(1)
    expect(ws.filtered_tasks[0]).toBe(ws.task_list[1])
    ws.search_keyword = ''
    expect(ws.critical_path_ids).not.toEqual([1, 2])
    ws.take_answer({ ...ws.task_list[0]!, dependencies: [2], end_date: '2024-05-20' })
    expect(ws.critical_path_ids).toEqual([1, 2])
    expect(ws.is_critical(2)).toBe(true)
  })

  it('keeps the shown list while typing keeps its records, and searches renamed records', () => {
    const ws = create_workspace({ project_id: '1', client: fake_service().client })
    ws.task_list = [make_task(1, { name: 'Alpha' }), make_task(2, { name: 'Beta' })]
    const all = ws.filtered_tasks
    ws.search_keyword = 'A'
    expect(ws.filtered_tasks).toBe(all)
    ws.search_keyword = 'al'
    expect(ws.filtered_tasks.map((t) => t.id)).toEqual([1])
    ws.take_answer({ ...ws.task_list[1]!, name: 'Alps' })
    expect(ws.filtered_tasks.map((t) => t.id)).toEqual([1, 2])
    ws.task_list = [...ws.task_list, make_task(3, { name: 'Altitude' })]
    expect(ws.filtered_tasks.map((t) => t.id)).toEqual([1, 2, 3])
  })

  it('reloads replace lists on success and keep them on failure', async () => {
    let fail = false
    const { client, seen } = fake_service({
      'GET /tasks': () => (fail ? [500, {}] : [200, [make_task(7)]]),
      'GET /resources': () => (fail ? [500, {}] : [200, null]),
      'GET /baselines': () => [
        200,
        [
          { id: 4, name: 'b', created_at: '', snapshot: '[{"id":7,"start_date":"2024-05-02"}]' },
          { id: 5, name: 'c', created_at: '', snapshot: 'not json' },
        ],
      ],
    })
    const ws = create_workspace({ project_id: '3', client })
    ws.resource_list = [{ id: 1, name: 'x', role: '' }]
    await ws.reload_all()
    expect(ws.task_list.map((t) => t.id)).toEqual([7])
    expect(ws.resource_list).toEqual([])
    expect(ws.baseline_list.map((b) => b.task_count)).toEqual([1, 0])
    expect(ws.compare_baseline_id).toBe(4)
    expect(ws.baseline_entry_for({ id: 7 })).toBeUndefined()
    ws.show_baseline = true
    expect(ws.baseline_entry_for({ id: 7 })?.start_date).toBe('2024-05-02')

    fail = true
    await ws.reload_all()
    expect(ws.task_list.map((t) => t.id)).toEqual([7])
    expect(seen.filter((r) => r.url === '/tasks')).toHaveLength(2)
  })

  it('warns on the console only when the baselines fail to load', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const ws = create_workspace({ project_id: '3', client: fake_service().client })
    await ws.reload_baselines()
    expect(warn).toHaveBeenCalledWith('加载基线失败:', expect.anything())
    expect(ws.baseline_list).toEqual([])
    warn.mockRestore()
  })

  it('remembers folding the counters away per project on this machine', () => {
    localStorage.clear()
    const ws = create_workspace({ project_id: '4', client: fake_service().client })
    expect(ws.summary_hidden).toBe(false)
    ws.toggle_summary()
    expect(
      create_workspace({ project_id: '4', client: fake_service().client }).summary_hidden,
    ).toBe(true)
    expect(
      create_workspace({ project_id: '5', client: fake_service().client }).summary_hidden,
    ).toBe(false)
    ws.toggle_summary()
    expect(localStorage.length).toBe(0)
  })

  it('labels ordinals in the whole list and predecessors by ordinal or id', () => {
    const ws = create_workspace({ project_id: '1', client: fake_service().client })
    ws.task_list = [
      make_task(10, { name: '设计' }),
      make_task(20),
      make_task(30, { name: '需求评审' }),
    ]
    ws.search_keyword = '需求'
    expect(ws.ordinal_label(ws.filtered_tasks[0]!)).toBe('#3 需求评审')
    expect(ws.predecessor_text([30, 99, 10])).toBe('#3 需求评审、ID:99、#1 设计')
    expect(ws.predecessor_text([])).toBe('')
    expect(ws.predecessor_text(null)).toBe('')
  })

  it('shows the plan as a tree, folds remembered per project, answers taken in place', () => {
    localStorage.clear()
    const plan = () => [
      make_task(1, { name: 'Group', is_summary: true, parent_id: null, position: 1 }),
      make_task(2, { name: 'Leaf', parent_id: 1, position: 0 }),
      make_task(3, { name: 'Alone', parent_id: null, position: 0 }),
    ]
    const ws = create_workspace({ project_id: '8', client: fake_service().client })
    ws.task_list = plan()
    expect(ws.filtered_tasks.map((t) => t.id)).toEqual([3, 1, 2])
    expect(ws.row_of(2)).toMatchObject({ level: 1, wbs: '2.1' })
    // A drawn row's place finds it; a place that holds another row does not mislead.
    expect([ws.row_of(2, 2)?.wbs, ws.row_of(2, 0)?.wbs, ws.row_of(2, 9)?.wbs]).toEqual([
      '2.1',
      '2.1',
      '2.1',
    ])
    // The counters count leaves; a summary stands as its worst leaf.
    expect(ws.summary.total).toBe(2)
    expect(ws.critical_path_ids).not.toContain(1)
    ws.take_answer({
      changed: [
        { ...ws.task_list[1]!, status: 'completed' },
        { ...ws.task_list[2]!, status: 'not_started' },
      ],
    })
    expect(ws.urgency_class(ws.task_list[0]!)).toBe('completed')
    expect([1, 2, 3].map(ws.child_count)).toEqual([1, 0, 0])
    ws.urgency_filter = 'completed'
    expect(ws.filtered_tasks.map((t) => t.id)).toEqual([1, 2])
    ws.urgency_filter = ''
    ws.search_keyword = 'leaf'
    expect(ws.filtered_tasks.map((t) => t.id)).toEqual([1, 2])
    expect(ws.row_of(1)?.muted).toBe(true)
    ws.search_keyword = ''
    ws.collapse_all(true)
    expect(ws.filtered_tasks.map((t) => t.id)).toEqual([3, 1])

    const again = create_workspace({ project_id: '8', client: fake_service().client })
    again.task_list = plan()
    expect(again.filtered_tasks.map((t) => t.id)).toEqual([3, 1])
    again.toggle_collapsed(1)
    expect(again.filtered_tasks.map((t) => t.id)).toEqual([3, 1, 2])
    expect(localStorage.getItem('gantt_collapsed_8')).toBeNull()

    const moved = { ...again.task_list[1]!, parent_id: null, position: 0 }
    const emptied = { ...again.task_list[0]!, is_summary: false }
    const renumbered = { ...again.task_list[2]!, position: 2 }
    expect(again.take_answer({ task: moved, changed: [emptied, renumbered] })).toBe(true)
    expect(again.filtered_tasks.map((t) => t.id)).toEqual([2, 1, 3])
    expect(again.outlined).toBe(false)
    expect(again.take_answer({ changed: [make_task(99)] })).toBe(false)
  })
})
