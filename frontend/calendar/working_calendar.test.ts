// @vitest-environment node
import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import {
  EVERY_DAY,
  add_working_days,
  day_number,
  day_text,
  is_every_day,
  is_working,
  make_calendar,
  snap_end,
  snap_start,
  stored_calendar,
  weekday,
  working_days,
  type WorkingCalendar,
} from './working_calendar'

// The cases that the service's calendar reads too.
interface CalendarSpec {
  working_weekdays: string[]
  holidays: string[]
  make_up_days: string[]
}
type Case = Record<string, string | number | boolean>
interface Table {
  calendars: Record<string, CalendarSpec>
  is_working: { cases: Case[] }
  add_working_days: { cases: Case[] }
  working_days: { cases: Case[] }
  snap_start: { cases: Case[] }
  snap_end: { cases: Case[] }
}

const table: Table = JSON.parse(
  readFileSync(new URL('../../testdata/calendar/working_days.json', import.meta.url), 'utf8'),
)
const WEEKDAYS = ['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun']

function day(text: unknown): number {
  const parsed = day_number(String(text))
  if (parsed === null) throw new Error(`not a day: ${String(text)}`)
  return parsed
}

const calendars = new Map<string, WorkingCalendar>(
  Object.entries(table.calendars).map(([name, spec]) => [
    name,
    make_calendar(
      spec.working_weekdays.map((w) => WEEKDAYS.indexOf(w)),
      spec.holidays.map(day),
      spec.make_up_days.map(day),
    ),
  ]),
)
const calendar_of = (c: Case): WorkingCalendar => calendars.get(String(c.calendar))!
const label = (c: Case): string => JSON.stringify(c)

describe('the shared working-day table', () => {
  it.each(table.is_working.cases.map((c) => [label(c), c] as const))('is_working %s', (_, c) => {
    expect(is_working(calendar_of(c), day(c.day))).toBe(c.working)
  })
  it.each(table.add_working_days.cases.map((c) => [label(c), c] as const))(
    'add_working_days %s',
    (_, c) => {
      expect(day_text(add_working_days(calendar_of(c), day(c.start), Number(c.days)))).toBe(c.end)
    },
  )
  it.each(table.working_days.cases.map((c) => [label(c), c] as const))(
    'working_days %s',
    (_, c) => {
      expect(working_days(calendar_of(c), day(c.first), day(c.last))).toBe(c.count)
    },
  )
  it.each(table.snap_start.cases.map((c) => [label(c), c] as const))('snap_start %s', (_, c) => {
    expect(day_text(snap_start(calendar_of(c), day(c.day)))).toBe(c.snapped)
  })
  it.each(table.snap_end.cases.map((c) => [label(c), c] as const))('snap_end %s', (_, c) => {
    expect(day_text(snap_end(calendar_of(c), day(c.day)))).toBe(c.snapped)
  })
})

describe('day numbers', () => {
  it.each([
    ['1970-01-01', 0, 3],
    ['1969-12-31', -1, 2],
    ['2000-02-29', 11016, 1],
    ['2026-10-10', 20736, 5],
    ['0001-01-01', -719162, 0],
    ['9999-12-31', 2932896, 4],
  ])('%s is day %s, weekday %s', (text, n, w) => {
    expect(day_number(text)).toBe(n)
    expect(day_text(n)).toBe(text)
    expect(weekday(n)).toBe(w)
  })
  it.each(['2026-02-29', '2026-13-01', '2026-04-31', '0000-01-01', '2026-1-01', ''])(
    'refuses %j',
    (text) => {
      expect(day_number(text)).toBeNull()
    },
  )
  it('every day is worked by default, so working days are calendar days', () => {
    for (let d = -400; d < 400; d += 37) {
      expect(add_working_days(EVERY_DAY, d, 9)).toBe(d + 8)
      expect(working_days(EVERY_DAY, d, d + 40)).toBe(41)
      expect(snap_start(EVERY_DAY, d)).toBe(d)
    }
  })
})

describe("the service's calendar", () => {
  it.each([
    [[1, 2, 3, 4, 5, 6, 7], [], true],
    [[1, 2, 3, 4, 5, 6, 7], [{ date: '2026-10-10', working: true }], true],
    [[1, 2, 3, 4, 5, 6, 7], [{ date: '2026-10-01', working: false }], false],
    [[1, 2, 3, 4, 5], [], false],
  ])('weekdays %j with %j is every day: %s', (working_weekdays, exceptions, every_day) => {
    expect(is_every_day(stored_calendar({ working_weekdays, exceptions }))).toBe(every_day)
  })

  it('reads weekdays 1–7 from Monday and its dated exceptions', () => {
    const calendar = stored_calendar({
      working_weekdays: [1, 2, 3, 4, 5],
      exceptions: [
        { date: '2026-10-01', working: false },
        { date: '2026-10-10', working: true },
      ],
    })
    expect(
      ['2026-09-30', '2026-10-01', '2026-10-03', '2026-10-10'].map((d) =>
        is_working(calendar, day_number(d)!),
      ),
    ).toEqual([true, false, false, true])
  })
})
