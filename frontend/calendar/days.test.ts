import { readFileSync } from 'node:fs'
import { dirname, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import { add_days, format_day, parse_day, today_day, weekday } from './days'

// The service's suite reads the same table, so the two rules cannot drift.
const shared: { valid: string[]; invalid: string[] } = JSON.parse(
  readFileSync(
    resolve(dirname(fileURLToPath(import.meta.url)), '../../testdata/rules/calendar_dates.json'),
    'utf8',
  ),
)

describe('the shared table of calendar dates', () => {
  it.each(shared.valid)('%j is a calendar date', (text) => {
    expect(format_day(parse_day(text))).toBe(text)
  })
  it.each(shared.invalid)('%j is not', (text) => {
    expect(parse_day(text)).toBeNaN()
  })
})

describe('parse_day', () => {
  it('agrees with the calendar over four centuries', () => {
    for (let ms = Date.UTC(1900, 0, 1); ms <= Date.UTC(2300, 0, 1); ms += 86_400_000 * 7) {
      const text = new Date(ms).toISOString().slice(0, 10)
      expect(parse_day(text)).toBe(ms / 86_400_000)
    }
  })

  it('writes back every day it reads', () => {
    const misses: string[] = []
    for (let n = parse_day('1600-01-01'); n <= parse_day('2400-12-31'); n++) {
      const text = format_day(n)
      if (parse_day(text) !== n) misses.push(text)
    }
    expect(misses).toEqual([])
  })

  it.each(['0000-01-01', '0000-02-29', '0000-03-01', '1600-02-29', '9999-12-31'])(
    'reads %s, at the ends of four-digit years and their leap days',
    (text) => {
      expect(parse_day(text)).toBe(Date.parse(text) / 86_400_000)
    },
  )

  it.each([
    '',
    '2024-5-01',
    '2024-02-30',
    '2023-02-29',
    '2024-13-01',
    '2024-00-10',
    '2024/05/01',
    '2024-05-01T00',
    null,
    20240501,
  ])('%j is unreadable', (text) => {
    expect(parse_day(text)).toBeNaN()
  })
})

describe('today_day', () => {
  // Midnight and the last minute of a local day, and the hours on either side
  // of the UTC day's change in the zones east and west of Greenwich.
  it.each([
    [0, 0],
    [0, 30],
    [7, 59],
    [8, 0],
    [16, 0],
    [23, 59],
  ])('is the local calendar day at %s:%s, in any zone', (hour, minute) => {
    const day = today_day(new Date(2024, 4, 1, hour, minute))
    expect(format_day(day)).toBe('2024-05-01')
    expect(add_days(format_day(day), 1)).toBe('2024-05-02')
    expect(weekday(day)).toBe(3) // a Wednesday
  })
})
