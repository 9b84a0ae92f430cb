// Date rules of mouse rescheduling: how far a pointer move shifts a task and
// which dates a move or an edge drag gives. Pure; the gesture plumbing that
// listens to the window and saves lives in gestures.ts.

import { add_days, parse_day } from '@calendar/days'
import {
  add_working_days,
  day_number,
  day_text,
  is_every_day,
  snap_end,
  snap_start,
  working_days,
  type WorkingCalendar,
} from '@calendar/working_calendar'

export type Edge = 'left' | 'right'

export interface Dates {
  start_date: string
  end_date: string
}

/**
 * Whole days for a pointer move of dx pixels: dx / day width rounded to the
 * nearest whole number, an exact half towards later dates (0.5 → 1, −0.5 → 0,
 * −1.5 → −1). No dead zone and no limit.
 */
export function drag_days(dx: number, day_width: number): number {
  return Math.floor(dx / day_width + 0.5)
}

/**
 * Pixels the pointer must travel sideways from the press before a press
 * becomes a drag; a press released before that is a click and changes nothing.
 */
export const DRAG_THRESHOLD = 4

/** Whether a pointer dx pixels from its press point has left the click zone. */
export function passed_threshold(dx: number): boolean {
  return Math.abs(dx) >= DRAG_THRESHOLD
}

/** Whether a gesture's dates differ from those it started with, so there is something to save. */
export function dates_changed(press: Dates, now: Dates): boolean {
  return press.start_date !== now.start_date || press.end_date !== now.end_date
}

/** A move drag: both dates shift by n days from their values at the press. */
export function moved_dates(press: Dates, n: number): Dates {
  return { start_date: add_days(press.start_date, n), end_date: add_days(press.end_date, n) }
}

/**
 * An edge drag: the dragged end moves by n days from its value at the press,
 * as long as that does not pass the task's current other end; otherwise the
 * dates stay as they are. The other end is never touched.
 */
export function edge_dates(edge: Edge, press: Dates, current: Dates, n: number): Dates {
  if (edge === 'left') {
    const start = add_days(press.start_date, n)
    return parse_day(start) <= parse_day(current.end_date)
      ? { start_date: start, end_date: current.end_date }
      : current
  }
  const end = add_days(press.end_date, n)
  return parse_day(end) >= parse_day(current.start_date)
    ? { start_date: current.start_date, end_date: end }
    : current
}

/**
 * The dates a drag of n days gives on the project's calendar. With every day
 * worked, those of `moved_dates` and `edge_dates`. Otherwise a moved task
 * keeps its working days and starts on the first working day on or after
 * the shifted start; a dragged start lands there too, a dragged end on the
 * last working day on or before the drop; an end never passes its start,
 * nor a start its end (the dates then stay as they are).
 */
export function drag_dates(
  calendar: WorkingCalendar,
  kind: 'move' | Edge,
  press: Dates,
  current: Dates,
  n: number,
): Dates {
  if (is_every_day(calendar)) {
    return kind === 'move' ? moved_dates(press, n) : edge_dates(kind, press, current, n)
  }
  const start = day_number(press.start_date)
  const end = day_number(press.end_date)
  if (start === null || end === null) return current
  if (kind === 'move') {
    const days = Math.max(1, working_days(calendar, start, end))
    const first = snap_start(calendar, start + n)
    return {
      start_date: day_text(first),
      end_date: day_text(add_working_days(calendar, first, days)),
    }
  }
  if (kind === 'left') {
    const first = snap_start(calendar, start + n)
    return first <= (day_number(current.end_date) ?? -Infinity)
      ? { start_date: day_text(first), end_date: current.end_date }
      : current
  }
  const last = snap_end(calendar, end + n)
  return last >= (day_number(current.start_date) ?? Infinity)
    ? { start_date: current.start_date, end_date: day_text(last) }
    : current
}
