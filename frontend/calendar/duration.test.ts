// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { end_for_duration, starts_on_day_off, task_duration } from './duration'
import { shared_calendar } from './shared_calendars'

// Monday to Friday, 2026-10-01 … 07 off, Saturday 2026-10-10 worked.
const OCTOBER = shared_calendar('mon_to_fri_october_holidays')
const EVERY_DAY = shared_calendar('every_day')

describe('a task duration in working days', () => {
  it.each([
    [OCTOBER, '2026-09-25', '2026-09-28', false, 2],
    [OCTOBER, '2026-09-30', '2026-10-08', false, 2],
    [OCTOBER, '2026-10-09', '2026-10-10', false, 2],
    [OCTOBER, '2026-10-03', '2026-10-04', false, 0],
    [OCTOBER, '2026-10-08', '2026-10-08', true, 0],
    [EVERY_DAY, '2024-02-28', '2024-03-01', false, 3],
    [EVERY_DAY, '2024-05-03', '2024-05-01', false, 0],
    [EVERY_DAY, '2024-05-01', '', false, null],
  ])('%#: %s … %s, milestone %s: %s days', (calendar, start_date, end_date, is_milestone, days) => {
    expect(task_duration(calendar, { start_date, end_date, is_milestone })).toBe(days)
  })
})

describe('a typed duration gives the end date, and the end date gives it back', () => {
  it.each([
    [OCTOBER, '2026-09-25', 2, '2026-09-28'],
    [OCTOBER, '2026-09-30', 2, '2026-10-08'],
    [OCTOBER, '2026-10-09', 2, '2026-10-10'],
    [OCTOBER, '2026-10-04', 1, '2026-10-08'],
    [EVERY_DAY, '2024-02-28', 3, '2024-03-01'],
  ])('%#: from %s, %s days end on %s', (calendar, start_date, days, end_date) => {
    expect(end_for_duration(calendar, start_date, days)).toBe(end_date)
    if (!starts_on_day_off(calendar, start_date)) {
      expect(task_duration(calendar, { start_date, end_date })).toBe(days)
    }
  })

  it.each([
    ['', 2],
    ['2026-09-25', 0],
    ['2026-09-25', 1.5],
    ['2026-09-25', Number.NaN],
  ])('from %j, %s days has no end date', (start_date, days) => {
    expect(end_for_duration(OCTOBER, start_date, days)).toBeNull()
  })
})

describe('a start on a day off', () => {
  it.each([
    [OCTOBER, '2026-10-04', true],
    [OCTOBER, '2026-10-10', false],
    [OCTOBER, '2026-10-08', false],
    [EVERY_DAY, '2026-10-04', false],
    [OCTOBER, '', false],
  ])('%#: %s is flagged: %s', (calendar, start_date, flagged) => {
    expect(starts_on_day_off(calendar, start_date)).toBe(flagged)
  })
})
