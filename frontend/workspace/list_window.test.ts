import { describe, expect, it } from 'vitest'
import {
  list_window,
  position_top,
  reveal_top,
  row_offsets,
  row_position,
  same_list_window,
} from './list_window'

const rows = (count: number, with_assignee = 0) =>
  row_offsets(
    Array.from({ length: count }, (_, i) => ({ assignee_name: i < with_assignee ? '张三' : null })),
  )

describe('row_offsets', () => {
  it('stacks the rows by their kind, ending with the full height', () => {
    expect(row_offsets([])).toEqual([0])
    expect(
      row_offsets([{ assignee_name: null }, { assignee_name: '张三' }, { assignee_name: '' }]),
    ).toEqual([0, 64, 145, 209])
  })
})

describe('list_window', () => {
  it.each([
    // rows (the first `assigned` with an assignee), scroll top, view height
    //   → first, end, room before, room after
    [2000, 0, 0, 600, 0, 25, 0, 126_400],
    [2000, 0, 64_000, 600, 975, 1025, 62_400, 62_400], // row 1000 at the top
    [2000, 0, 3200, 0, 25, 75, 1600, 123_200], // size not known yet: the rows at the top
    [2000, 0, 200_000, 600, 1975, 2000, 126_400, 0], // past the end: the last rows
    [201, 0, 0, 600, 0, 25, 0, 11_264],
    // rows 0..99 are 81 px high, then 64: row 100 starts at 8100
    [300, 100, 8100, 600, 75, 125, 6075, 11_200],
  ])(
    '%i rows (%i with assignee), top %i, height %i: rows %i to %i',
    (count, assigned, top, height, first, end, before, after) => {
      expect(list_window(rows(count, assigned), { top, height })).toEqual({
        first,
        end,
        before,
        after,
      })
    },
  )

  it('draws every row of a short list', () => {
    expect(list_window(rows(200), { top: 5000, height: 600 })).toBeNull()
    expect(list_window(rows(0), { top: 0, height: 600 })).toBeNull()
  })

  it('the room around and the drawn rows always add up to the full height', () => {
    const offsets = rows(1000, 333)
    for (let top = 0; top < offsets.at(-1)! + 2000; top += 977) {
      const w = list_window(offsets, { top, height: 700 })!
      expect(w.before + (offsets[w.end]! - offsets[w.first]!) + w.after).toBe(offsets.at(-1))
      expect(w.before).toBe(offsets[w.first])
    }
  })

  // Rows 975 to 1025 (640 px beyond the view, in whole blocks), around row 1000 at the top.
  const offsets = rows(2000)
  const start = list_window(offsets, { top: 64_000, height: 600 })!
  it.each([
    // scrolled by, rows (the first `assigned` with an assignee) → kept
    [300, 2000, 0, true],
    [800, 2000, 0, true], // still 160 px drawn below the view
    [-1400, 2000, 0, true], // and above it
    [900, 2000, 0, false],
    [-1500, 2000, 0, false],
    [0, 1020, 0, false], // the list got shorter than the window
    [0, 2000, 10, false], // rows above grew: the drawn rows moved down
  ])('scrolled by %i, %i rows (%i with assignee): kept %s', (dy, count, assigned, kept) => {
    const now = rows(count, assigned)
    const view = { top: 64_000 + dy, height: 600 }
    const next = list_window(now, view, start)
    expect(next).toEqual(kept ? start : list_window(now, view))
    expect(next === start).toBe(kept)
  })

  it('compares windows by their rows and the room around them', () => {
    expect(same_list_window(start, { ...start })).toBe(true)
    expect(same_list_window(start, { ...start, after: 0 })).toBe(false)
    expect(same_list_window(null, null)).toBe(true)
    expect(same_list_window(start, null)).toBe(false)
  })
})

describe('row matching between the list and the chart', () => {
  // Rows 64, 81, 64 px high: tops 0, 64, 145; 209 in all.
  const offsets = row_offsets([
    { assignee_name: null },
    { assignee_name: '张三' },
    { assignee_name: null },
  ])

  it.each([
    [0, 0],
    [32, 0.5],
    [64, 1],
    [145, 2],
    [177, 2.5],
    [209, 3], // the end
    [500, 3], // beyond the end
    [-10, 0],
  ])('scroll top %s is row %s, and back', (top, position) => {
    expect(row_position(offsets, top)).toBe(position)
    expect(position_top(offsets, position)).toBe(Math.max(0, Math.min(209, top)))
  })

  it('maps an empty list to its top', () => {
    expect(row_position([0], 100)).toBe(0)
    expect(position_top([0], 3)).toBe(0)
  })

  it.each([
    // row, view top, view height → scroll top
    [1, 0, 200, 0], // in view
    [2, 0, 200, 9], // its bottom hidden: the least scroll
    [0, 100, 200, 0], // above the view
    [1, 0, 50, 64], // taller than the view: its top
  ])('row %s from view top %s, %s high: scrolls to %s', (row, top, height, expected) => {
    expect(reveal_top(offsets, row, { top, height })).toBe(expected)
  })
})
