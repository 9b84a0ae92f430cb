import { describe, expect, it } from 'vitest'
import { parse_day } from '@calendar/days'
import { EVERY_DAY, make_calendar } from '@calendar/working_calendar'
import { make_timeline, type TimeScale } from './scale'
import { non_working_bands } from './shading'

// Monday to Friday, with Thursday 2026-10-01 a holiday and Saturday 10-10 a make-up day.
const CALENDAR = make_calendar(
  [0, 1, 2, 3, 4],
  [parse_day('2026-10-01')],
  [parse_day('2026-10-10')],
)
// From Monday 2026-09-28, 20 px a day.
const timeline = (scale: TimeScale) =>
  make_timeline(scale, 20, { origin: parse_day('2026-09-28'), last_day: parse_day('2026-10-18') })

describe('non_working_bands', () => {
  it('merges runs of days off into bands, a make-up day splitting its weekend', () => {
    expect(non_working_bands(timeline('day'), CALENDAR, 0, 300)).toEqual([
      { left: 60, width: 20 }, // Thu 10-01
      { left: 100, width: 40 }, // Sat–Sun 10-03, 10-04
      { left: 260, width: 20 }, // Sun 10-11 (Sat 10-10 is worked)
      // Sat 10-17, at 380 px, lies beyond the drawn stretch
    ])
  })

  it.each([
    ['the drawn stretch only', 'week', CALENDAR, 250, 300, [{ left: 260, width: 20 }]],
    ['nothing in the month scale', 'month', CALENDAR, 0, 400, []],
    ['nothing for a calendar of every day', 'day', EVERY_DAY, 0, 400, []],
  ] as const)('draws %s', (_what, scale, calendar, left, right, bands) => {
    expect(non_working_bands(timeline(scale), calendar, left, right)).toEqual(bands)
  })
})
