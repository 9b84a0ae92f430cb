// Non-working days of the project's calendar, shaded behind the rows in the
// day and week scales: runs of such days make one band, and only the drawn
// stretch of the timeline is worked out.

import { is_every_day, is_working, type WorkingCalendar } from '@calendar/working_calendar'
import { day_number_x, type Span, type Timeline } from './scale'

export function non_working_bands(
  tl: Timeline,
  calendar: WorkingCalendar,
  left: number,
  right: number,
): Span[] {
  if ((tl.scale !== 'day' && tl.scale !== 'week') || is_every_day(calendar)) return []
  const first = Math.max(tl.origin, tl.origin + Math.floor(left / tl.column_width))
  const last = Math.min(tl.last_day, tl.origin + Math.ceil(right / tl.column_width))
  const bands: Span[] = []
  let run_start: number | null = null
  for (let day = first; day <= last + 1; day++) {
    const off = day <= last && !is_working(calendar, day)
    if (off && run_start === null) run_start = day
    if (!off && run_start !== null) {
      const x = day_number_x(tl, run_start)
      bands.push({ left: x, width: day_number_x(tl, day) - x })
      run_start = null
    }
  }
  return bands
}
