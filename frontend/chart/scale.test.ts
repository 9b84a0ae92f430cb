import { describe, expect, it } from 'vitest'
import { add_months, parse_day } from '@calendar/days'
import type { TimeScale } from './scale'
import {
  bar_span,
  chart_range,
  column_width,
  date_x,
  day_offset,
  header_cells,
  make_timeline,
  parse_stored_zoom,
  read_stored_zoom,
  timeline_width,
  today_x,
  wheel_zoom,
  write_stored_zoom,
  zoom_tooltip,
} from './scale'

const task = (start_date: string, end_date: string) => ({ start_date, end_date })
const d = parse_day

function timeline(scale: TimeScale, zoom: number, tasks = [task('2024-03-10', '2024-03-12')]) {
  return make_timeline(scale, column_width(scale, zoom), chart_range(tasks)!)
}

describe('column_width', () => {
  it.each([
    ['day', 0.3, 14],
    ['week', 0.3, 11],
    ['month', 0.3, 5],
    ['year', 0.3, 12],
    ['day', 3, 144],
    ['week', 3, 108],
    ['month', 3, 54],
    ['year', 3, 120],
    ['month', 1.2, 22],
    ['week', 0.7, 25],
    ['day', 1.25, 60],
  ] as const)('%s at zoom %s is %s px', (scale, zoom, px) => {
    expect(column_width(scale, zoom)).toBe(px)
  })

  it('rounds an exact half up', () => {
    expect(column_width('month', 0.25)).toBe(5) // 4.5
    expect(column_width('week', 1.125)).toBe(41) // 40.5
  })
})

describe('the 2024-03-10 → 2024-03-12 task', () => {
  it('sets the range from the earliest start − 2 to the latest date + 5', () => {
    expect(chart_range([task('2024-03-10', '2024-03-12')])).toEqual({
      origin: d('2024-03-08'),
      last_day: d('2024-03-17'),
    })
  })

  it.each([
    ['day', 1, 48, 96, 144],
    ['week', 1, 36, 72, 108],
    ['month', 1.2, 22, 44, 66],
  ] as const)(
    '%s scale: ten cells of %s px, bar at %s, %s wide',
    (scale, zoom, px, left, width) => {
      const tl = timeline(scale, zoom)
      expect(tl.cell_count).toBe(10)
      expect(timeline_width(tl)).toBe(10 * px)
      expect(bar_span(tl, '2024-03-10', '2024-03-12')).toEqual({ left, width })
    },
  )

  it('in the day scale spans x = 96 to 240 under 3/8 周五 … 3/17 周日', () => {
    const tl = timeline('day', 1)
    const span = bar_span(tl, '2024-03-10', '2024-03-12')
    expect([span.left, span.left + span.width]).toEqual([96, 240])
    const cells = header_cells(tl, d('2000-01-01'))
    expect(cells[0]).toEqual({
      primary: '3/8',
      secondary: '周五',
      full: '2024-03-08',
      isToday: false,
    })
    expect(cells[9]).toMatchObject({ primary: '3/17', secondary: '周日', full: '2024-03-17' })
  })

  it('in the week scale labels only Monday 3/11 and has no second lines', () => {
    const cells = header_cells(timeline('week', 1), d('2000-01-01'))
    expect(cells.filter((c) => c.primary).map((c) => c.full)).toEqual(['2024-03-11'])
    expect(cells[3]!.primary).toBe('3/11')
    expect(cells.every((c) => c.secondary === '')).toBe(true)
  })

  it('in the year scale sits inside the one March cell, in proportion to its days', () => {
    const tl = timeline('year', 1)
    expect(tl.cell_count).toBe(1) // 03-01; the next cell 04-01 is after 03-17
    const span = bar_span(tl, '2024-03-10', '2024-03-12')
    // The cell runs 2024-03-01 … 2024-03-31: 31 days in 40 px.
    expect(span.left).toBeCloseTo((9 / 31) * 40, 9)
    expect(span.width).toBeCloseTo((3 / 31) * 40, 9)
  })
})

describe('header labels', () => {
  it('month scale: the 1st of a month reads 3月 over 2024, other days are blank', () => {
    const cells = header_cells(timeline('month', 1.2, [task('2024-02-27', '2024-03-03')]), 0)
    const first = cells.find((c) => c.full === '2024-03-01')!
    expect([first.primary, first.secondary]).toEqual(['3月', '2024'])
    expect(cells.filter((c) => c.primary || c.secondary)).toHaveLength(1)
  })

  it('year scale: a January cell reads 2025 alone, other months read {month}月 below', () => {
    const cells = header_cells(timeline('year', 1, [task('2024-11-17', '2025-03-20')]), 0)
    expect(cells.map((c) => [c.full, c.primary, c.secondary])).toEqual([
      ['2024-11-01', '', '11月'],
      ['2024-12-01', '', '12月'],
      ['2025-01-01', '2025', ''],
      ['2025-02-01', '', '2月'],
      ['2025-03-01', '', '3月'],
    ])
  })

  it('month steps from the 31st fall on the last day of shorter months', () => {
    const origin = d('2024-01-31')
    expect([1, 2, 3, 13].map((k) => add_months(origin, k))).toEqual(
      ['2024-02-29', '2024-03-31', '2024-04-30', '2025-02-28'].map(d),
    )
  })

  // Tasks 2024-11-02 … 2025-01-10 put the origin on 10/31: the cells still
  // start on the 1st, each holds its own month, and the days of a month share
  // its 40 px in proportion.
  const yl = timeline('year', 1, [task('2024-11-02', '2025-01-10')])

  it('year scale: an origin on 10/31 gives month cells from October 1st, today in its own', () => {
    const cells = header_cells(yl, d('2024-12-14'))
    expect(cells.map((c) => [c.full, c.primary || c.secondary, c.isToday])).toEqual([
      ['2024-10-01', '10月', false],
      ['2024-11-01', '11月', false],
      ['2024-12-01', '12月', true],
      ['2025-01-01', '2025', false],
    ])
    expect(timeline_width(yl)).toBe(160)
    expect(today_x(yl, d('2024-12-14'))).toBeCloseTo(80 + (13.5 / 31) * 40, 9)
  })

  it.each([
    ['2024-10-31', '2024-10-31', (30 / 31) * 40, (1 / 31) * 40],
    ['2024-11-01', '2024-11-30', 40, 40],
    ['2024-11-02', '2024-11-16', 40 + (1 / 30) * 40, (15 / 30) * 40],
    ['2024-12-01', '2024-12-31', 80, 40],
    ['2024-11-16', '2024-12-15', 40 + (15 / 30) * 40, (15 / 30) * 40 + (15 / 31) * 40],
  ])('year scale: %s … %s spans x %s, width %s', (start, end, left, width) => {
    const span = bar_span(yl, start, end)
    expect(span.left).toBeCloseTo(left, 9)
    expect(span.width).toBeCloseTo(width, 9)
  })
})

describe('today', () => {
  const tl = timeline('week', 1) // 36 px columns, 2024-03-08 … 2024-03-17

  it.each([
    ['2024-03-07', null],
    ['2024-03-08', 18],
    ['2024-03-12', 4 * 36 + 18],
    ['2024-03-17', 9 * 36 + 18],
    ['2024-03-18', null],
  ])('on %s the line is at %s', (today, x) => {
    expect(today_x(tl, d(today))).toBe(x)
    expect(
      header_cells(tl, d(today))
        .filter((c) => c.isToday)
        .map((c) => c.full),
    ).toEqual(x === null ? [] : [today])
  })

  it('falls on a half pixel with odd columns', () => {
    const odd = make_timeline('month', 5, chart_range([task('2024-03-10', '2024-03-12')])!)
    expect(today_x(odd, d('2024-03-08'))).toBe(2.5)
  })

  it('year scale: highlights the month cell holding today, line in the middle of the day', () => {
    const yl = timeline('year', 1, [task('2024-11-17', '2025-03-20')])
    expect(
      header_cells(yl, d('2025-01-20'))
        .filter((c) => c.isToday)
        .map((c) => c.full),
    ).toEqual(['2025-01-01'])
    // January has 31 days; the 20th is day 19 of cell 2.
    expect(today_x(yl, d('2025-01-20'))).toBeCloseTo(2 * 40 + (19.5 / 31) * 40, 9)
  })
})

describe('range and mapping edge cases', () => {
  it('takes the origin from start dates only; an inverted task still counts for the last day', () => {
    const range = chart_range([task('2024-03-10', '2024-03-12'), task('2024-03-20', '2024-03-01')])
    expect(range).toEqual({ origin: d('2024-03-08'), last_day: d('2024-03-25') })
  })

  it('ignores unreadable dates and gives no range without any start', () => {
    expect(chart_range([task('', ''), task('2024-03-10', 'x')])).toEqual({
      origin: d('2024-03-08'),
      last_day: d('2024-03-15'),
    })
    expect(chart_range([task('', '2024-01-01')])).toBeNull()
    expect(chart_range([])).toBeNull()
  })

  it.each([
    ['day', 48],
    ['year', (1 / 31) * 40],
  ] as const)('%s scale: an end before the start gives the start day alone', (scale, width) => {
    const tl = timeline(scale, 1)
    const span = bar_span(tl, '2024-03-12', '2024-03-09')
    expect(span.left).toBeCloseTo(date_x(tl, '2024-03-12'), 9)
    expect(span.width).toBeCloseTo(width, 9)
  })

  it('counts days before the origin as negative', () => {
    const tl = timeline('day', 1)
    expect(day_offset(tl, '2024-03-01')).toBe(-7)
    expect(date_x(tl, '2024-03-01')).toBe(-7 * 48)
    expect(date_x(timeline('year', 1), '2024-02-01')).toBe(-40)
  })
})

describe('zoom', () => {
  it.each([
    [1, -100, 1.1],
    [1, 100, 0.9],
    [1, 0, 0.9], // a purely horizontal turn zooms out
    [3, -1, 3],
    [2.95, -1, 3],
    [0.3, 1, 0.3],
    [0.3, 0, 0.3],
    [0.7, -1, 0.8], // 0.7 + 0.1 lands on 0.8, not 0.7999…
  ])('zoom %s, wheel delta %s → %s', (zoom, delta, next) => {
    expect(wheel_zoom(zoom, delta)).toBe(next)
  })

  it('tooltip shows one decimal and x', () => {
    expect([zoom_tooltip(1.2), zoom_tooltip(3), zoom_tooltip(0.30000000000000004)]).toEqual([
      '1.2x',
      '3.0x',
      '0.3x',
    ])
  })

  it.each([
    ['1.5', 1.5],
    ['0.3', 0.3],
    ['3', 3],
    ['2.25', 2.25],
    [null, null],
    ['', null],
    ['abc', null],
    ['1.5x', null],
    ['0.2', null],
    ['3.1', null],
    ['NaN', null],
    ['Infinity', null],
  ])('stored %j reads as %j', (text, zoom) => {
    expect(parse_stored_zoom(text)).toBe(zoom)
  })

  it('stores under gantt_zoom_{scale}: wheel with one decimal, slider as plain text', () => {
    const store = new Map<string, string>()
    const storage = {
      getItem: (k: string) => store.get(k) ?? null,
      setItem: (k: string, v: string) => void store.set(k, v),
    }
    write_stored_zoom(storage, 'month', 2, 'one_decimal')
    write_stored_zoom(storage, 'year', 1.7, 'plain')
    expect(Object.fromEntries(store)).toEqual({ gantt_zoom_month: '2.0', gantt_zoom_year: '1.7' })
    expect(read_stored_zoom(storage, 'month')).toBe(2)
    expect(read_stored_zoom(storage, 'day')).toBeNull()
    const broken = {
      getItem: () => {
        throw new Error('denied')
      },
    }
    expect(read_stored_zoom(broken, 'week')).toBeNull()
  })
})
