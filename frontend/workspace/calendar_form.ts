// The working-calendar dialog's rules: which pattern a set of weekdays is,
// and how exceptions are added and merged (one per date, in date order).

import type { CalendarException } from '@frame/api/calendar'

export type Pattern = 'every_day' | 'monday_to_friday' | 'custom'

export const PATTERNS: readonly { value: Pattern; label: string; weekdays: readonly number[] }[] = [
  { value: 'every_day', label: '每天', weekdays: [1, 2, 3, 4, 5, 6, 7] },
  { value: 'monday_to_friday', label: '周一至周五', weekdays: [1, 2, 3, 4, 5] },
  { value: 'custom', label: '自定义', weekdays: [] },
]

export const WEEKDAY_LABELS = ['周一', '周二', '周三', '周四', '周五', '周六', '周日'] as const

export const exception_label = (working: boolean): string => (working ? '补班' : '节假日')

/** The pattern that names exactly these weekdays, else "custom". */
export function pattern_of(weekdays: readonly number[]): Pattern {
  const key = [...new Set(weekdays)].sort().join()
  return PATTERNS.find((p) => p.value !== 'custom' && p.weekdays.join() === key)?.value ?? 'custom'
}

/** `current` with `added` laid over it: an added date replaces the same date. */
export function merge_exceptions(
  current: readonly CalendarException[],
  added: readonly CalendarException[],
): CalendarException[] {
  const by_date = new Map(current.map((e) => [e.date, e]))
  for (const e of added) by_date.set(e.date, { date: e.date, working: e.working })
  return [...by_date.values()].sort((a, b) => a.date.localeCompare(b.date))
}
