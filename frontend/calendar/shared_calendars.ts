// The calendars of the working-day table that the service's tests read too,
// for the interface's tests of rules built on the calendar.

import { readFileSync } from 'node:fs'
import { dirname, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { day_number, make_calendar, type WorkingCalendar } from './working_calendar'

interface CalendarSpec {
  working_weekdays: string[]
  holidays: string[]
  make_up_days: string[]
}

const WEEKDAYS = ['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun']

function day(text: string): number {
  const parsed = day_number(text)
  if (parsed === null) throw new Error(`not a day: ${text}`)
  return parsed
}

const table: { calendars: Record<string, CalendarSpec> } = JSON.parse(
  readFileSync(
    resolve(dirname(fileURLToPath(import.meta.url)), '../../testdata/calendar/working_days.json'),
    'utf8',
  ),
)

/** The table's calendar of that name. */
export function shared_calendar(name: string): WorkingCalendar {
  const spec = table.calendars[name]
  if (!spec) throw new Error(`no calendar ${name} in the shared table`)
  return make_calendar(
    spec.working_weekdays.map((w) => WEEKDAYS.indexOf(w)),
    spec.holidays.map(day),
    spec.make_up_days.map(day),
  )
}
