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

  it('moves only when the view leaves its margins', () => {
    const w = draw_window(view(49_786), 2000)
    expect(same_window(w, draw_window(view(49_786 + 200, 50), 2000))).toBe(true)
    expect(same_window(w, draw_window(view(49_786 + 1000), 2000))).toBe(false)
    expect(same_window(null, null)).toBe(true)
    expect(same_window(w, null)).toBe(false)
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
