import { describe, expect, it } from 'vitest'
import { format_day, parse_day } from '@calendar/days'
import {
  cell_text,
  grid_summary,
  page_position,
  plan_print,
  visible_days,
  type PlanInput,
} from './print_plan'
import {
  default_print_settings,
  normalise_print_settings,
  read_print_settings,
  write_print_settings,
  type PrintSettings,
} from './print_settings'

const task = (id: number, start: string, end: string, extra: object = {}) => ({
  id,
  name: `任务${id}`,
  start_date: start,
  end_date: end,
  progress: 40,
  assignee_name: '王五',
  ...extra,
})

// Forty tasks a week apart, each a fortnight long: 2026-01-05 … 2026-10-19.
const ALL = Array.from({ length: 40 }, (_, i) =>
  task(
    i + 1,
    format_day(parse_day('2026-01-05') + 7 * i),
    format_day(parse_day('2026-01-18') + 7 * i),
  ),
)
const INPUT: PlanInput = {
  all: ALL,
  filtered: ALL.slice(0, 30),
  selected_ids: [3, 5, 35],
  screen_scale: 'week',
  screen_zoom: 1,
  visible_days: [parse_day('2026-02-01'), parse_day('2026-02-28')],
}
const with_ = (changes: Partial<PrintSettings>): PrintSettings => ({
  ...default_print_settings(),
  ...changes,
})

describe('plan_print', () => {
  // setup → rows printed, first day, days, day width, task columns' width,
  // pages across × down, text at 6 pt or more.
  it.each([
    [
      'defaults: filtered rows, whole plan, week scale as shown',
      {},
      [30, '2026-01-03', 224, 36, 180, '共 1 × 1 页', false],
    ],
    [
      'all rows, month scale, A3, four pages wide',
      { rows: 'all', time_scale: 'month', paper: 'A3', pages_wide: 4 },
      [40, '2026-01-03', 294, 18, 180, '共 4 × 2 页', true],
    ],
    [
      'selected rows (only those shown)',
      { rows: 'selected' },
      [2, '2026-01-17', 35, 36, 180, '共 1 × 1 页', false],
    ],
    [
      'visible days keep the rows that meet them',
      { range: 'visible', scaling: 'fixed', percent: 100 },
      [6, '2026-02-01', 28, 36, 180, '共 2 × 1 页', true],
    ],
    [
      'chosen dates, day scale, every extra column',
      {
        range: 'dates',
        from: '2026-03-01',
        to: '2026-03-31',
        time_scale: 'day',
        columns: ['progress', 'dates', 'assignee', 'duration'],
        scaling: 'fixed',
        percent: 100,
      },
      [7, '2026-03-01', 31, 48, 484, '共 3 × 1 页', true],
    ],
    [
      'fixed half size in portrait',
      { orientation: 'portrait', scaling: 'fixed', percent: 50 },
      [30, '2026-01-03', 224, 36, 180, '共 7 × 1 页', false],
    ],
  ] as const)('%s', (_case, changes, expected) => {
    const plan = plan_print(with_(changes as Partial<PrintSettings>), INPUT)
    expect([
      plan.rows.length,
      format_day(plan.first_day),
      plan.days,
      plan.layout.day_px,
      plan.layout.columns_px,
      grid_summary(plan.grid),
      plan.grid.text_ok,
    ]).toEqual(expected)
  })

  it('takes the screen day width of the year scale, and its zoom', () => {
    const year = plan_print(with_({}), { ...INPUT, screen_scale: 'year' })
    expect(year.label_scale).toBe('year')
    expect(year.layout.day_px).toBeCloseTo((40 * 12) / 365.2425, 6)
    const zoomed = plan_print(with_({}), { ...INPUT, screen_scale: 'day', screen_zoom: 1.5 })
    expect(zoomed.layout.day_px).toBe(72)
  })

  it.each([
    ['no selection', { rows: 'selected' }, { selected_ids: [] }, '没有选中的任务'],
    ['an empty project', {}, { all: [], filtered: [] }, '没有可打印的任务'],
    ['dates missing', { range: 'dates', from: '2026-03-01' }, {}, '请选择起止日期'],
    [
      'dates inverted',
      { range: 'dates', from: '2026-03-02', to: '2026-03-01' },
      {},
      '结束日期早于开始日期',
    ],
    [
      'dates without tasks',
      { range: 'dates', from: '2027-03-01', to: '2027-03-31' },
      {},
      '所选日期范围内没有任务',
    ],
    ['no chart drawn for its view', { range: 'visible' }, { visible_days: null }, '甘特图未加载'],
  ] as const)('refuses %s', (_case, changes, input, message) => {
    expect(() =>
      plan_print(with_(changes as Partial<PrintSettings>), { ...INPUT, ...input }),
    ).toThrow(message)
  })

  it('writes cells and page positions as the page shows them', () => {
    const t = task(1, '2026-03-01', '2026-03-10')
    expect(
      (['name', 'start', 'end', 'duration', 'assignee', 'progress'] as const).map((k) =>
        cell_text(t, k),
      ),
    ).toEqual(['任务1', '2026-03-01', '2026-03-10', '10天', '王五', '40%'])
    const plan = plan_print(with_({ rows: 'all', time_scale: 'day', pages_wide: 3 }), INPUT)
    const page = plan.grid.pages.find((p) => p.row === 0 && p.column === 2)!
    expect(page_position(plan.grid, page)).toBe('第 1 行 · 第 3 列 / 共 3 页')
  })
})

describe('visible_days', () => {
  const range = { origin: parse_day('2026-01-01'), last_day: parse_day('2026-12-31') }
  // scale, zoom, scroll, view width → first and last day in view
  it.each([
    ['week', 1, 0, 360, ['2026-01-01', '2026-01-10']],
    ['week', 1, 370, 360, ['2026-01-11', '2026-01-21']],
    ['day', 2, 960, 1000, ['2026-01-11', '2026-01-21']],
    ['week', 1, 13000, 2000, ['2026-12-28', '2026-12-31']],
  ] as const)('%s × %f scrolled %i, %i wide', (scale, zoom, left, width, expected) => {
    const days = visible_days(range, scale, zoom, left, width)!
    expect(days.map(format_day)).toEqual(expected)
  })
  it('has none without a chart range', () => {
    expect(visible_days(null, 'week', 1, 0, 500)).toBeNull()
  })
})

describe('remembered page setup', () => {
  it('keeps a setup per project and reads damage as defaults, field by field', () => {
    const store = new Map<string, string>()
    const storage = {
      getItem: (k: string) => store.get(k) ?? null,
      setItem: (k: string, v: string) => void store.set(k, v),
    }
    const chosen = with_({
      paper: 'A3',
      columns: ['assignee'],
      pages_wide: 3,
      range: 'dates',
      from: '2026-01-01',
      to: '2026-02-01',
    })
    write_print_settings(storage, '7', chosen)
    expect(read_print_settings(storage, '7')).toEqual(chosen)
    expect(read_print_settings(storage, '8')).toEqual(default_print_settings())

    store.set('gantt_print_setup_8', '{not json')
    expect(read_print_settings(storage, '8')).toEqual(default_print_settings())
    expect(
      normalise_print_settings({
        paper: 'A0',
        orientation: 'portrait',
        margins_mm: { top: -1, right: 20 },
        from: '2026-13-01x',
        columns: ['progress', 'notes', 'dates'],
        pages_wide: 2.7,
        percent: 1000,
      }),
    ).toEqual({
      ...default_print_settings(),
      orientation: 'portrait',
      margins_mm: { top: 10, right: 20, bottom: 10, left: 10 },
      columns: ['dates', 'progress'],
      pages_wide: 2,
    })
  })
})
