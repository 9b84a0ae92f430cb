import { describe, expect, it } from 'vitest'
import { shared_calendar } from '@calendar/shared_calendars'
import {
  dates_changed,
  drag_dates,
  drag_days,
  edge_dates,
  moved_dates,
  passed_threshold,
} from './drag'

describe('drag_days', () => {
  it.each([
    [18, 36, 1], // +0.5 column
    [-18, 36, 0], // −0.5
    [-54, 36, -1], // −1.5
    [17, 36, 0],
    [-19, 36, -1],
    [0, 36, 0],
    [480, 48, 10],
    [-2.5, 5, 0],
    [7.5, 5, 2],
  ])('dx %s at %s px per day → %s days', (dx, width, n) => {
    expect(drag_days(dx, width)).toBe(n)
  })
})

describe('moved_dates', () => {
  it.each([
    [1, '2024-03-11', '2024-03-13'], // from the day New York's clocks go forward
    [-10, '2024-02-29', '2024-03-02'],
    [0, '2024-03-10', '2024-03-12'],
    [21, '2024-03-31', '2024-04-02'], // on to the day Berlin's clocks go forward
    [231, '2024-10-27', '2024-10-29'], // and back
  ])('shifts both dates by %s days', (n, start_date, end_date) => {
    expect(moved_dates({ start_date: '2024-03-10', end_date: '2024-03-12' }, n)).toEqual({
      start_date,
      end_date,
    })
  })
})

describe('edge_dates', () => {
  const press = { start_date: '2024-03-10', end_date: '2024-03-12' }

  it.each([
    ['left', 1, '2024-03-11', '2024-03-12'],
    ['left', 2, '2024-03-12', '2024-03-12'], // a one-day task
    ['left', 3, '2024-03-10', '2024-03-12'], // would pass the end: unchanged
    ['left', -4, '2024-03-06', '2024-03-12'],
    ['right', -2, '2024-03-10', '2024-03-10'],
    ['right', -3, '2024-03-10', '2024-03-12'],
    ['right', 5, '2024-03-10', '2024-03-17'],
  ] as const)('%s edge by %s days → %s … %s', (edge, n, start_date, end_date) => {
    expect(edge_dates(edge, press, press, n)).toEqual({ start_date, end_date })
  })

  it('stays at the last accepted date when the pointer overshoots', () => {
    let current = { ...press }
    for (const n of [1, 2, 3, 5]) current = edge_dates('left', press, current, n)
    expect(current).toEqual({ start_date: '2024-03-12', end_date: '2024-03-12' })
    // A jump past the end in one move keeps the date the edge had.
    current = edge_dates('left', press, { ...press }, 1)
    current = edge_dates('left', press, current, 4)
    expect(current).toEqual({ start_date: '2024-03-11', end_date: '2024-03-12' })
  })
})

describe('click or drag', () => {
  it.each([
    [0, false],
    [3, false],
    [-3.9, false],
    [4, true],
    [-4, true],
    [40, true],
  ])('a pointer %s px from its press has left the click zone: %s', (dx, out) => {
    expect(passed_threshold(dx)).toBe(out)
  })

  it.each([
    ['2024-03-10', '2024-03-12', false],
    ['2024-03-11', '2024-03-12', true],
    ['2024-03-10', '2024-03-13', true],
  ])('%s … %s against a press on 03-10 … 03-12 has changed: %s', (start_date, end_date, yes) => {
    const press = { start_date: '2024-03-10', end_date: '2024-03-12' }
    expect(dates_changed(press, { start_date, end_date })).toBe(yes)
  })
})

describe('drag_dates on a working calendar', () => {
  // Monday to Friday, 2026-10-01 … 07 off, Saturday 2026-10-10 worked; the
  // task is Friday 09-25 to Monday 09-28, two working days.
  const october = shared_calendar('mon_to_fri_october_holidays')
  const press = { start_date: '2026-09-25', end_date: '2026-09-28' }

  it.each([
    ['move', 1, '2026-09-28', '2026-09-29'], // Saturday start snaps to Monday
    ['move', -1, '2026-09-24', '2026-09-25'],
    ['move', 9, '2026-10-08', '2026-10-09'], // Sunday 10-04 in the holidays snaps to Thursday 10-08
    ['move', 14, '2026-10-09', '2026-10-10'], // ends on the make-up Saturday
    ['move', 31, '2026-10-26', '2026-10-27'], // across the clock change of 10-25 in Europe
    ['right', 6, '2026-09-25', '2026-09-30'], // dropped on Sunday 10-04: back to Wednesday
    ['right', -1, '2026-09-25', '2026-09-25'], // Sunday back to Friday, the start
    ['right', -4, '2026-09-25', '2026-09-28'], // before the start: unchanged
    ['left', 1, '2026-09-28', '2026-09-28'], // Saturday on to Monday, the end
    ['left', 4, '2026-09-25', '2026-09-28'], // past the end: unchanged
    ['left', -1, '2026-09-24', '2026-09-28'],
  ] as const)('%s by %s days → %s … %s', (kind, n, start_date, end_date) => {
    expect(drag_dates(october, kind, press, press, n)).toEqual({ start_date, end_date })
  })

  it('with every day worked, is the drag by whole days', () => {
    const every_day = shared_calendar('every_day')
    for (const n of [-10, -1, 0, 1, 3, 5]) {
      expect(drag_dates(every_day, 'move', press, press, n)).toEqual(moved_dates(press, n))
      for (const edge of ['left', 'right'] as const) {
        expect(drag_dates(every_day, edge, press, press, n)).toEqual(
          edge_dates(edge, press, press, n),
        )
      }
    }
  })
})
