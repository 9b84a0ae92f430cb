// Which days are worked, on whole day numbers (days since 1970-01-01): a
// weekly pattern plus dated holidays and make-up working days. The chart reads
// it to shade non-working days and to snap dragged dates; the service keeps
// the same rules for scheduling. Pure integer arithmetic: no Date, no time
// zone, so a day is the same day everywhere.

import { format_day, parse_day } from './days'

/** Weekday of a day number, 0 = Monday … 6 = Sunday (1970-01-01 was a Thursday). */
export function weekday(day: number): number {
  return (((day + 3) % 7) + 7) % 7
}

export interface WorkingCalendar {
  /** Bit i set when weekday i (0 = Monday) is worked. */
  readonly working_weekdays: number
  /** Day number → worked (a make-up day) or not (a holiday). */
  readonly exceptions: ReadonlyMap<number, boolean>
}

export const EVERY_DAY: WorkingCalendar = { working_weekdays: 0x7f, exceptions: new Map() }

/**
 * A calendar of the given weekdays (0 = Monday) with holidays and make-up
 * days; a day listed as both is a make-up day. At least one weekday must be
 * worked.
 */
export function make_calendar(
  weekdays: readonly number[],
  holidays: readonly number[] = [],
  make_up_days: readonly number[] = [],
): WorkingCalendar {
  const working_weekdays = weekdays.reduce((mask, w) => mask | (1 << w), 0) & 0x7f
  if (working_weekdays === 0) throw new Error('工作日历至少需要一个工作日')
  const exceptions = new Map<number, boolean>()
  for (const day of holidays) exceptions.set(day, false)
  for (const day of make_up_days) exceptions.set(day, true)
  return { working_weekdays, exceptions }
}

export function is_working(calendar: WorkingCalendar, day: number): boolean {
  return calendar.exceptions.get(day) ?? ((calendar.working_weekdays >> weekday(day)) & 1) === 1
}

/** The first working day on or after `day`: where a dropped start lands. */
export function snap_start(calendar: WorkingCalendar, day: number): number {
  while (!is_working(calendar, day)) day += 1
  return day
}

/** The last working day on or before `day`: where a dropped end lands. */
export function snap_end(calendar: WorkingCalendar, day: number): number {
  while (!is_working(calendar, day)) day -= 1
  return day
}

/**
 * The last day of a task of `days` working days starting on `start`
 * (counted from the first working day on or after it); 0 days, a milestone,
 * end where 1 day does.
 */
export function add_working_days(calendar: WorkingCalendar, start: number, days: number): number {
  let day = snap_start(calendar, start)
  for (let left = Math.max(days, 1) - 1; left > 0; left -= 1) day = snap_start(calendar, day + 1)
  return day
}

/** Working days from `first` to `last` inclusive; 0 when last is before first. */
export function working_days(calendar: WorkingCalendar, first: number, last: number): number {
  if (last < first) return 0
  // Whole weeks by the pattern, the rest day by day, then the exceptions.
  const weeks = Math.floor((last - first + 1) / 7)
  let count = weeks * popcount(calendar.working_weekdays)
  for (let day = first + weeks * 7; day <= last; day += 1) {
    count += (calendar.working_weekdays >> weekday(day)) & 1
  }
  for (const [day, working] of calendar.exceptions) {
    if (day < first || day > last) continue
    count += Number(working) - ((calendar.working_weekdays >> weekday(day)) & 1)
  }
  return count
}

function popcount(mask: number): number {
  let count = 0
  for (let bits = mask; bits !== 0; bits &= bits - 1) count += 1
  return count
}

/**
 * Day number of a real calendar date written YYYY-MM-DD, or null: the day
 * module's reading, with the service's range of years (0001 to 9999).
 */
export function day_number(text: string): number | null {
  const day = parse_day(text)
  return Number.isNaN(day) || text < '0001' ? null : day
}

/** YYYY-MM-DD of a day number. */
export const day_text = format_day

/**
 * The calendar of the service's answer: weekdays 1 (Monday) to 7 (Sunday)
 * and dated exceptions. Days that do not read as dates are passed over.
 */
export function stored_calendar(stored: {
  working_weekdays: readonly number[]
  exceptions: readonly { date: string; working: boolean }[]
}): WorkingCalendar {
  const working_weekdays =
    stored.working_weekdays.reduce((mask, w) => mask | (1 << (w - 1)), 0) & 0x7f
  const exceptions = new Map<number, boolean>()
  for (const e of stored.exceptions) {
    const day = day_number(e.date)
    if (day !== null) exceptions.set(day, e.working)
  }
  return working_weekdays === 0 ? EVERY_DAY : { working_weekdays, exceptions }
}

/** Whether every day is worked: nothing to shade, nothing to snap. */
export const is_every_day = (calendar: WorkingCalendar): boolean =>
  calendar.working_weekdays === 0x7f && [...calendar.exceptions.values()].every((w) => w)
