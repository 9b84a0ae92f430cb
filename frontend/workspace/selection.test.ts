import { describe, expect, it } from 'vitest'
import { make_task } from './fixtures'
import { copy_entries, select_all_indeterminate, select_all_tick, toggle_id } from './selection'

describe('selection', () => {
  it.each([
    [[], 3, [3]],
    [[1, 2], 3, [1, 2, 3]],
    [[1, 3, 2], 3, [1, 2]],
  ])('toggling in %j the id %i gives %j', (selected, id, expected) => {
    expect(toggle_id(selected, id)).toEqual(expected)
  })

  it.each([
    // selected, shown rows, ticked, indeterminate
    [[], 0, false, false],
    [[], 3, false, false],
    [[1], 3, false, true],
    [[1, 2, 3], 3, true, false],
    [[1, 9], 2, true, false], // counts ids, including hidden ones
    [[1, 2, 3], 2, false, false],
  ])('selected %j of %i rows: tick %s, indeterminate %s', (selected, shown, tick, partial) => {
    expect(select_all_tick(selected, shown)).toBe(tick)
    expect(select_all_indeterminate(selected, shown)).toBe(partial)
  })
})

describe('copy_entries', () => {
  const shown = [
    make_task(1, { name: 'A', dependencies: [2], assignee_id: 4, notes: 'n' }),
    make_task(2, { name: 'B (副本)', is_milestone: true }),
    make_task(3, { name: 'C' }),
  ]

  it('copies the shown selected tasks in row order, renamed, without id or links', () => {
    const entries = copy_entries(shown, [3, 1, 42])
    expect(entries.map((e) => e.name)).toEqual(['A (副本)', 'C (副本)'])
    expect(entries[0]).toEqual({
      name: 'A (副本)',
      start_date: '2024-05-01',
      end_date: '2024-05-03',
      progress: 0,
      status: 'in_progress',
      color: '#6366f1',
      notes: 'n',
      is_milestone: false,
      assignee_id: 4,
      dependencies: [],
    })
  })

  it('adds one more suffix to a copy of a copy, and nothing for hidden tasks', () => {
    expect(copy_entries(shown, [2])[0]!.name).toBe('B (副本) (副本)')
    expect(copy_entries(shown.slice(2), [1, 2])).toEqual([])
  })
})
