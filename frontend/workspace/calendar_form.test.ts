import { describe, expect, it } from 'vitest'
import { merge_exceptions, pattern_of } from './calendar_form'

describe('pattern_of', () => {
  it.each([
    [[1, 2, 3, 4, 5, 6, 7], 'every_day'],
    [[5, 4, 3, 2, 1], 'monday_to_friday'],
    [[1, 2, 3, 4, 5, 5], 'monday_to_friday'],
    [[1, 2, 3, 4, 5, 6], 'custom'],
    [[], 'custom'],
  ])('%j is %s', (weekdays, pattern) => {
    expect(pattern_of(weekdays)).toBe(pattern)
  })
})

describe('merge_exceptions', () => {
  it('keeps one exception a date, the added one winning, in date order', () => {
    const current = [
      { date: '2026-10-08', working: false },
      { date: '2026-10-01', working: false },
    ]
    const added = [
      { date: '2026-10-10', working: true },
      { date: '2026-10-08', working: true },
    ]
    expect(merge_exceptions(current, added)).toEqual([
      { date: '2026-10-01', working: false },
      { date: '2026-10-08', working: true },
      { date: '2026-10-10', working: true },
    ])
  })
})
