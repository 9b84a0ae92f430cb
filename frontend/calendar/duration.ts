// A task's duration in working days, from its two dates and the project's
// calendar: working days from start to end inclusive, a milestone 0. The
// editor's duration field writes the end date back through the same rule.

import {
  add_working_days,
  day_number,
  day_text,
  is_every_day,
  is_working,
  working_days,
  type WorkingCalendar,
} from './working_calendar'

export interface DatedTask {
  start_date: string
  end_date: string
  is_milestone?: boolean | null
}

/** Working days of a task; null while a date is missing or unreadable. */
export function task_duration(calendar: WorkingCalendar, task: DatedTask): number | null {
  if (task.is_milestone) return 0
  const start = day_number(task.start_date)
  const end = day_number(task.end_date)
  return start === null || end === null ? null : working_days(calendar, start, end)
}

/**
 * The end date of a task of `days` working days from `start_date` (counted
 * from the first working day on or after it); null for an unreadable start
 * or a count that is not a whole number of at least one day.
 */
export function end_for_duration(
  calendar: WorkingCalendar,
  start_date: string,
  days: number,
): string | null {
  const start = day_number(start_date)
  if (start === null || !Number.isInteger(days) || days < 1) return null
  return day_text(add_working_days(calendar, start, days))
}

/**
 * Whether a task starts on a day its calendar does not work. Saved as typed,
 * but the list points it out; with every day worked it never happens.
 */
export function starts_on_day_off(calendar: WorkingCalendar, start_date: string): boolean {
  if (is_every_day(calendar)) return false
  const start = day_number(start_date)
  return start !== null && !is_working(calendar, start)
}
