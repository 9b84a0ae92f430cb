import { describe, expect, it } from 'vitest'
import {
  paginate,
  pages_of_bar,
  type ChartLayout,
  type Orientation,
  type PageSetup,
  type Paper,
  type Scaling,
} from './pagination'

const LAYOUT: Omit<ChartLayout, 'rows' | 'days'> = {
  day_px: 20,
  row_px: 28,
  header_px: 36,
  columns_px: 200,
  smallest_text_px: 10,
  furniture_px: 60,
}
const MM10 = { top: 10, right: 10, bottom: 10, left: 10 }
const INCH_HALF = { top: 12.7, right: 12.7, bottom: 12.7, left: 12.7 }

const setup = (
  paper: Paper,
  orientation: Orientation,
  scaling: Scaling,
  margins_mm = MM10,
): PageSetup => ({ paper, orientation, margins_mm, scaling })

describe('paginate', () => {
  // rows × days, page setup → pages across × down, days and rows per page,
  // whether text stays at 6 pt and how many pages across would keep it there.
  it.each([
    // One A4 across shrinks three months to ~0.51: text too small, two pages proposed.
    [41, 92, setup('A4', 'landscape', { fit_pages_wide: 1 }), [1, 1, 92, 44, false, 2]],
    [41, 92, setup('A4', 'landscape', { fit_pages_wide: 2 }), [2, 2, 46, 23, true, null]],
    [41, 92, setup('A4', 'portrait', { fit_pages_wide: 2 }), [2, 1, 46, 53, false, 3]],
    // A fixed half scale on A3: a year of 300 rows on 3 × 5 pages.
    [300, 365, setup('A3', 'landscape', { px_per_day: 10 }), [3, 5, 141, 69, false, 5]],
    [2000, 365, setup('A2', 'landscape', { fit_pages_wide: 1 }), [1, 12, 365, 177, false, 3]],
    // A small chart is never enlarged to fill its pages: one page, filled with more days.
    [
      10,
      30,
      setup('Letter', 'landscape', { fit_pages_wide: 3 }, INCH_HALF),
      [1, 1, 38, 22, true, null],
    ],
    [
      10,
      30,
      setup('Tabloid', 'portrait', { px_per_day: 40 }, INCH_HALF),
      [3, 1, 14, 25, true, null],
    ],
  ] as const)('%i rows × %i days, %j', (rows, days, page_setup, expected) => {
    const grid = paginate({ ...LAYOUT, rows, days }, page_setup)
    expect([
      grid.columns,
      grid.rows,
      grid.days_per_page,
      grid.rows_per_page,
      grid.text_ok,
      grid.proposed_pages_wide,
    ]).toEqual(expected)
    expect(grid.pages).toHaveLength(grid.columns * grid.rows)
    // The proposal keeps text readable.
    const proposed = grid.proposed_pages_wide
    if (proposed !== null && 'fit_pages_wide' in page_setup.scaling) {
      const again = paginate(
        { ...LAYOUT, rows, days },
        { ...page_setup, scaling: { fit_pages_wide: proposed } },
      )
      expect(again.text_ok).toBe(true)
      expect(again.text_pt).toBeGreaterThanOrEqual(6)
    }
  })

  it('covers every day and row once, across then down', () => {
    const grid = paginate(
      { ...LAYOUT, rows: 41, days: 92 },
      setup('A4', 'landscape', { fit_pages_wide: 2 }),
    )
    expect(
      grid.pages.map((p) => [
        p.number,
        p.row,
        p.column,
        p.first_day,
        p.end_day,
        p.first_row,
        p.end_row,
      ]),
    ).toEqual([
      [1, 0, 0, 0, 46, 0, 23],
      [2, 0, 1, 46, 92, 0, 23],
      [3, 1, 0, 0, 46, 23, 41],
      [4, 1, 1, 46, 92, 23, 41],
    ])
    expect(grid.scale).toBeCloseTo(1046.93 / 1120, 4)
    // Header and task columns on every page take their share of its width.
    expect(grid.repeated.header_px).toBeCloseTo(36 * grid.scale, 6)
    expect(grid.repeated.columns_px + grid.days_per_page * 20 * grid.scale).toBeCloseTo(1046.93, 1)
    expect(grid.text_pt).toBeCloseTo(7.01, 2)
  })

  it('proposes nothing where even full size is below 6 pt', () => {
    const grid = paginate(
      { ...LAYOUT, smallest_text_px: 6, rows: 5, days: 20 },
      setup('A4', 'landscape', { fit_pages_wide: 1 }),
    )
    expect([grid.text_ok, grid.proposed_pages_wide]).toEqual([false, null])
  })

  it.each([
    [
      'margins wider than the paper',
      { ...LAYOUT, rows: 1, days: 1 },
      setup('A4', 'portrait', { fit_pages_wide: 1 }, { top: 10, right: 150, bottom: 10, left: 60 }),
      '页边距超过纸张大小',
    ],
    [
      'task columns wider than the page',
      { ...LAYOUT, columns_px: 900, rows: 1, days: 10 },
      setup('A4', 'portrait', { px_per_day: 20 }),
      '任务列太宽，页面放不下一天',
    ],
    [
      'page furniture taller than the page',
      { ...LAYOUT, furniture_px: 800, rows: 1, days: 10 },
      setup('A4', 'landscape', { px_per_day: 20 }),
      '页面太矮，放不下一行',
    ],
  ])('refuses %s', (_case, layout, page_setup, message) => {
    expect(() => paginate(layout, page_setup)).toThrow(message)
  })
})

describe('pages_of_bar', () => {
  const grid = paginate(
    { ...LAYOUT, rows: 41, days: 92 },
    setup('A4', 'landscape', { fit_pages_wide: 2 }),
  )
  it.each([
    [{ row: 0, first_day: 0, last_day: 5 }, [1]],
    [{ row: 22, first_day: 46, last_day: 46 }, [2]],
    [{ row: 30, first_day: 40, last_day: 50 }, [3, 4]],
  ])('%j lies on pages %j', (bar, numbers) => {
    expect(pages_of_bar(grid, bar).map((p) => p.number)).toEqual(numbers)
  })
})
