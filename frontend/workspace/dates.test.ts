import { describe, expect, it } from 'vitest'
import { days_between, parse_day, today_day } from './dates'

describe('parse_day', () => {
  it('agrees with the calendar over four centuries', () => {
    for (let ms = Date.UTC(1900, 0, 1); ms <= Date.UTC(2300, 0, 1); ms += 86_400_000 * 7) {
      const text = new Date(ms).toISOString().slice(0, 10)
      expect(parse_day(text)).toBe(ms / 86_400_000)
    }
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

  it('counts whole days between dates and reads today locally', () => {
    expect(days_between('2024-02-28', '2024-03-01')).toBe(2)
    expect(days_between('2024-05-11', '2024-05-01')).toBe(-10)
    expect(today_day(new Date(2024, 4, 1, 23, 59))).toBe(parse_day('2024-05-01'))
  })
})
