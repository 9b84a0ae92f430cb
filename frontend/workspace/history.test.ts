import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  change_counts,
  change_time,
  coalesce,
  step_title,
  step_toast,
  still_there,
} from './history'

describe('history texts', () => {
  it.each([
    ['undo', { label: '拖动 需求调研' }, '撤销: 拖动 需求调研'],
    ['redo', { label: '删除 3 个任务' }, '重做: 删除 3 个任务'],
    ['undo', null, '没有可撤销的操作'],
    ['redo', null, '没有可重做的操作'],
  ] as const)('%s of %j is titled %j', (way, step, title) => {
    expect(step_title(way, step)).toBe(title)
  })

  it.each([
    ['undo', '拖动 需求调研', '已撤销: 拖动 需求调研'],
    ['redo', '导入 120 个任务', '已重做: 导入 120 个任务'],
    ['redo', '', '已重做'],
  ] as const)('%s of %j is told %j', (way, label, toast) => {
    expect(step_toast(way, label)).toBe(toast)
  })

  it.each([
    [{ tasks: 3, resources: 0, links: 1, other: 0 }, '3 个任务 · 1 个关联'],
    [{ tasks: 0, resources: 2, links: 0, other: 1 }, '2 个资源 · 1 个其他'],
    [{ tasks: 0, resources: 0, links: 0, other: 0 }, ''],
    [undefined, ''],
  ])('counts %j read %j', (counts, text) => {
    expect(change_counts(counts)).toBe(text)
  })

  it('gives times in the local zone, and unreadable ones as they are', () => {
    const at = '2026-12-14T15:02:03Z'
    const local = new Date(at)
    const two = (n: number) => String(n).padStart(2, '0')
    expect(change_time(at)).toBe(
      `${local.getFullYear()}-${two(local.getMonth() + 1)}-${two(local.getDate())} ` +
        `${two(local.getHours())}:${two(local.getMinutes())}`,
    )
    expect(change_time('later')).toBe('later')
  })

  it('keeps the ids still loaded, in order', () => {
    expect(still_there([5, 2, 9], [{ id: 2 }, { id: 5 }])).toEqual([5, 2])
  })
})

describe('coalesce', () => {
  afterEach(() => {
    vi.useRealTimers()
  })

  it('answers a burst of calls with one run, and a call during a run with one more after it', async () => {
    vi.useFakeTimers()
    let finish: () => void = () => undefined
    const run = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)))
    const soon = coalesce(run, 100)
    soon()
    soon()
    await vi.advanceTimersByTimeAsync(50)
    soon()
    await vi.advanceTimersByTimeAsync(100)
    expect(run).toHaveBeenCalledTimes(1)
    // Two calls while it runs: one more run once it is done, not two.
    soon()
    await vi.advanceTimersByTimeAsync(100)
    soon()
    await vi.advanceTimersByTimeAsync(100)
    expect(run).toHaveBeenCalledTimes(1)
    finish()
    await vi.advanceTimersByTimeAsync(0)
    expect(run).toHaveBeenCalledTimes(2)
    finish()
    await vi.advanceTimersByTimeAsync(500)
    expect(run).toHaveBeenCalledTimes(2)
  })
})
