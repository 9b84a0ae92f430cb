import { beforeEach, describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import {
  compare_after_batch_delete,
  compare_after_delete,
  compare_after_reload,
  compare_after_view,
  decode_baselines,
  decode_snapshot,
  format_created_at,
  ghost_entry,
  snapshot_map,
  type Comparison,
} from './baselines'
import {
  delete_baseline,
  delete_ticked_baselines,
  save_baseline,
  type BaselineWorkspace,
} from './baseline_actions'
import { fake_service, type Route } from './fixtures'

vi.mock('@frame/notify', () => ({
  notify_success: vi.fn(),
  notify_warning: vi.fn(),
  notify_error: vi.fn(),
}))
const notify = await import('@frame/notify')

describe('snapshot decoding', () => {
  const entries = [{ id: 1, start_date: '2024-05-01', end_date: '2024-05-03' }, { id: 2 }]
  it.each([
    ['a list', entries, 2],
    ['the JSON text of a list', JSON.stringify(entries), 2],
    ['an empty list', [], 0],
    ['undecodable text', '[{"id":1', 0],
    ['JSON text of an object', '{"id":1}', 0],
    ['an object', { id: 1 }, 0],
    ['a number', 3, 0],
    ['null', null, 0],
    ['absent', undefined, 0],
  ])('%s gives %i entries', (_, snapshot, count) => {
    expect(decode_snapshot(snapshot)).toHaveLength(count)
    const [baseline] = decode_baselines([
      { id: 9, name: 'b', created_at: '', snapshot, task_count: 77 } as never,
    ])
    expect(baseline).toMatchObject({ id: 9, name: 'b', task_count: count })
  })

  it.each([null, undefined])('an answer of %j gives no baselines', (answer) => {
    expect(decode_baselines(answer)).toEqual([])
  })
})

describe('ghosts of the compared baseline', () => {
  const baselines = decode_baselines([
    { id: 1, name: 'A', created_at: '', snapshot: [{ id: 5, start_date: 'old' }] },
    {
      id: 2,
      name: 'B',
      created_at: '',
      snapshot: '[{"id":5,"start_date":"x"},{"id":5,"start_date":"y"}]',
    },
    { id: 3, name: 'C', created_at: '', snapshot: 'not json' },
  ])
  it.each([
    ['shown, task in the snapshot', 2, true, 5, 'y'],
    ['hidden', 2, false, 5, undefined],
    ['task created after saving', 2, true, 6, undefined],
    ['nothing compared', null, true, 5, undefined],
    ['compared id not in the list', 4, true, 5, undefined],
    ['undecodable snapshot', 3, true, 5, undefined],
  ])('%s', (_, compare_id, show, task_id, start_date) => {
    const map = snapshot_map(baselines, compare_id)
    expect(ghost_entry(map, show, task_id)?.start_date).toBe(start_date)
  })
})

describe('comparison rules', () => {
  const list = [{ id: 1 }, { id: 2 }, { id: 3 }]
  const on = (id: number | null, show = true): Comparison => ({
    compare_baseline_id: id,
    show_baseline: show,
  })

  it.each([
    ['first load compares the first', list, null, 1],
    ['a later load keeps the compared one', [{ id: 4 }, ...list], 2, 2],
    ['no baselines compares none', [], null, null],
  ])('reload: %s', (_, baselines, compare, expected) => {
    expect(compare_after_reload(baselines, compare)).toBe(expected)
  })

  it('view compares the row and shows ghosts', () => {
    expect(compare_after_view(3)).toEqual(on(3, true))
  })

  it.each([
    ['the compared one moves to the first other', on(1), list, 1, on(2, false)],
    ['a compared later one moves to the first', on(2), list, 2, on(1, false)],
    ['another one changes nothing', on(1), list, 3, on(1, true)],
    ['the last one compares none', on(2), [{ id: 2 }], 2, on(null, false)],
  ])('single delete: %s', (_, current, baselines, deleted, expected) => {
    expect(compare_after_delete(current, baselines, deleted)).toEqual(expected)
  })

  it.each([
    ['including the compared one', on(2), [1, 2], on(null, false)],
    ['not including it', on(3, true), [1, 2], on(3, true)],
    ['with nothing compared', on(null, false), [1], on(null, false)],
  ])('batch delete %s', (_, current, deleted, expected) => {
    expect(compare_after_batch_delete(current, deleted)).toEqual(expected)
  })
})

describe('format_created_at', () => {
  it.each([
    [new Date(2024, 4, 1, 14, 30, 59).toISOString(), '2024/05/01 14:30'],
    [new Date(2024, 11, 9, 7, 5).toISOString(), '2024/12/09 07:05'],
    ['', '-'],
    [null, '-'],
  ])('%j shows %j', (text, shown) => {
    expect(format_created_at(text)).toBe(shown)
  })
})

describe('baseline actions', () => {
  function workspace(routes: Record<string, Route>, over: Partial<BaselineWorkspace> = {}) {
    const { client, seen } = fake_service(routes)
    const ws = reactive<BaselineWorkspace>({
      client,
      current_project_id: '7',
      baseline_list: decode_baselines([
        { id: 1, name: '第一版', created_at: '', snapshot: [] },
        { id: 2, name: '第二版', created_at: '', snapshot: [] },
        { id: 3, name: '第三版', created_at: '', snapshot: [] },
      ]),
      compare_baseline_id: 1,
      show_baseline: true,
      ticked_baseline_ids: [],
      baseline_name_input: '',
      baseline_save_visible: true,
      reload_baselines: vi.fn(async () => {}),
      ...over,
    })
    return { ws, seen }
  }
  const yes = vi.fn(async () => true)
  beforeEach(() => vi.clearAllMocks())

  it('save refuses an empty name, keeps the dialog on failure, closes it on success', async () => {
    let status = 500
    const { ws, seen } = workspace({ 'POST /baselines': () => [status, null] })
    await save_baseline(ws)
    expect(notify.notify_warning).toHaveBeenCalledWith('请输入基线名称')
    expect(seen).toEqual([])

    ws.baseline_name_input = ' 第一版 '
    await save_baseline(ws)
    expect(notify.notify_error).toHaveBeenCalledWith('保存失败')
    expect(ws).toMatchObject({ baseline_save_visible: true, baseline_name_input: ' 第一版 ' })

    status = 200
    await save_baseline(ws)
    expect(seen.at(-1)?.body).toEqual({ name: ' 第一版 ', project_id: 7 })
    expect(ws).toMatchObject({ baseline_save_visible: false, baseline_name_input: '' })
    expect(ws.compare_baseline_id).toBe(1)
    expect(ws.reload_baselines).toHaveBeenCalledOnce()
  })

  it('single delete asks with the name; cancelling or a failure changes nothing', async () => {
    let status = 500
    const { ws, seen } = workspace({ 'DELETE /baselines/:id': () => [status, null] })
    const no = vi.fn(async () => false)
    await delete_baseline(ws, ws.baseline_list[0]!, no)
    expect(no).toHaveBeenCalledWith('确定删除基线"第一版"？', '确认删除')
    expect(seen).toEqual([])
    await delete_baseline(ws, ws.baseline_list[0]!, yes)
    expect(ws).toMatchObject({ compare_baseline_id: 1, show_baseline: true })
    expect(ws.reload_baselines).not.toHaveBeenCalled()

    status = 200
    ws.ticked_baseline_ids = [1, 3]
    await delete_baseline(ws, ws.baseline_list[0]!, yes)
    expect(ws.ticked_baseline_ids).toEqual([3])
    expect(notify.notify_success).toHaveBeenCalledWith('基线已删除')
    expect(ws).toMatchObject({ compare_baseline_id: 2, show_baseline: false })
    expect(ws.reload_baselines).toHaveBeenCalledOnce()
  })

  it('batch delete counts what is gone (404 included) and reports the failures', async () => {
    const answers: Record<string, number> = {
      '/baselines/1': 200,
      '/baselines/2': 404,
      '/baselines/3': 500,
    }
    const { ws, seen } = workspace({
      'DELETE /baselines/:id': (config) => [answers[config.url!]!, null],
    })
    ws.ticked_baseline_ids = [3, 2, 1]
    ws.compare_baseline_id = 3
    await delete_ticked_baselines(ws, yes)
    expect(yes).toHaveBeenCalledWith('确定删除选中的 3 个基线？', '批量删除')
    expect(seen.map((r) => r.url)).toEqual(['/baselines/3', '/baselines/2', '/baselines/1'])
    expect(notify.notify_success).toHaveBeenCalledWith('已删除 2 个基线')
    expect(notify.notify_error).toHaveBeenCalledWith('1 个基线删除失败')
    // The compared baseline could not be deleted: it stays compared.
    expect(ws).toMatchObject({
      compare_baseline_id: 3,
      show_baseline: true,
      ticked_baseline_ids: [],
    })
    expect(ws.reload_baselines).toHaveBeenCalledOnce()

    ws.ticked_baseline_ids = [1]
    ws.compare_baseline_id = 1
    await delete_ticked_baselines(ws, yes)
    expect(ws).toMatchObject({ compare_baseline_id: null, show_baseline: false })
  })
})
