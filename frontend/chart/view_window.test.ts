import { describe, expect, it } from 'vitest'
import { draw_window, link_in_window, same_window } from './view_window'

const view = (top: number, left = 0, width = 1200, height = 760) => ({ top, left, width, height })

describe('draw_window', () => {
  it.each([
    // scroll top, left, rows → first, end, left, right
    [0, 0, 2000, 0, 25, 0, 1536], // rows 0..14 in view, 10 more: one block
    [0, 0, 210, 0, 25, 0, 1536],
    [9000, 0, 210, 150, 210, 0, 1536], // the last block is short
    [49_786, 0, 2000, 975, 1025, 0, 1536], // row 995 at the top
    [49_786, 5000, 2000, 975, 1025, 4608, 6656],
    [99_000, 0, 2000, 1950, 2000, 0, 1536], // the last rows
  ])('top %i, left %i of %i rows: rows %i to %i, x %i to %i', (top, left, count, ...expected) => {
    const [first, end, x0, x1] = expected
    expect(draw_window(view(top, left), count)).toEqual({ first, end, left: x0, right: x1 })
  })

  it('draws everything of a small chart, or while the view has no size yet', () => {
    expect(draw_window(view(0, 0, 0, 0), 2000)).toBeNull()
    expect(draw_window(view(5000), 200)).toBeNull()
  })

  // Rows 975 to 1025 and x 0 to 1536, around row 995 at the top.
  const start = draw_window(view(49_786), 2000)!
  it.each([
    // scrolled by, sideways to, rows → kept: rows, columns
    [200, 0, 2000, true, true],
    [600, 200, 2000, true, true], // still 2 rows and 128 px beyond the view
    [-900, 0, 2000, true, true],
    [700, 0, 2000, false, true], // too few rows left below the view
    [-950, 0, 2000, false, true],
    [0, 300, 2000, true, false], // too little room on the right
    [0, 0, 1020, false, true], // the list got shorter than the window
  ])(
    'scrolled %i down and to x %i of %i rows: rows kept %s, columns kept %s',
    (dy, left, count, rows_kept, columns_kept) => {
      const moved = view(49_786 + dy, left)
      const next = draw_window(moved, count, start)!
      const fresh = draw_window(moved, count)!
      expect(same_window(next, start)).toBe(rows_kept && columns_kept)
      expect([next.first, next.end]).toEqual(
        rows_kept ? [start.first, start.end] : [fresh.first, fresh.end],
      )
      expect([next.left, next.right]).toEqual(
        columns_kept ? [start.left, start.right] : [fresh.left, fresh.right],
      )
    },
  )

  it('compares windows by their edges', () => {
    expect(same_window(start, { ...start })).toBe(true)
    expect(same_window(start, { ...start, end: start.end + 25 })).toBe(false)
    expect(same_window(null, null)).toBe(true)
    expect(same_window(start, null)).toBe(false)
  })
})

describe('link_in_window', () => {
  const geometry = [
    { left: 0, end_x: 100 }, // row 0
    { left: 3000, end_x: 3100 }, // row 1
    { left: 200, end_x: 300 }, // row 2
  ]
  const w = { first: 1, end: 2, left: 0, right: 1024 }
  it.each([
    [0, 2, true], // crosses row 1 near the left
    [0, 0, false], // above the drawn rows
    [2, 2, false], // below them
    [1, 1, false], // on a drawn row, but far right
    [0, 1, true], // from the left edge of the view out to the right
  ])('link %i → %i: %s', (from, to, shown) => {
    expect(link_in_window({ from, to }, geometry, w)).toBe(shown)
  })
})
