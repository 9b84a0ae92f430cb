// Calendar days as whole numbers. A day is held as its "day number", the
// count of days since 1970-01-01 in the proleptic Gregorian calendar, so the
// difference of two days is a subtraction and a shift is an addition; texts
// are `YYYY-MM-DD`. No time of day and no time zone enter: a date is never
// turned into milliseconds or into a moment of the UTC clock. Text that is
// not a real calendar day maps to NaN, and NaN carries through every
// comparison as "false".

/** Day number of a civil date. `month` is 1 to 12. */
export function day_from_civil(year: number, month: number, day: number): number {
  const y = month <= 2 ? year - 1 : year
  const era = Math.floor(y / 400)
  const yoe = y - era * 400
  const mp = (month + 9) % 12
  const doy = Math.floor((153 * mp + 2) / 5) + day - 1
  const doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy
  return era * 146097 + doe - 719468
}

export interface Civil {
  year: number
  month: number
  day: number
}

export function civil_from_day(n: number): Civil {
  const z = n + 719468
  const era = Math.floor(z / 146097)
  const doe = z - era * 146097
  const yoe = Math.floor(
    (doe - Math.floor(doe / 1460) + Math.floor(doe / 36524) - Math.floor(doe / 146096)) / 365,
  )
  const doy = doe - (365 * yoe + Math.floor(yoe / 4) - Math.floor(yoe / 100))
  const mp = Math.floor((5 * doy + 2) / 153)
  const day = doy - Math.floor((153 * mp + 2) / 5) + 1
  const month = mp < 10 ? mp + 3 : mp - 9
  return { year: yoe + era * 400 + (month <= 2 ? 1 : 0), month, day }
}

export function days_in_month(year: number, month: number): number {
  if (month === 2) return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0 ? 29 : 28
  return month === 4 || month === 6 || month === 9 || month === 11 ? 30 : 31
}

const ZERO = 48
const HYPHEN = 45

/** The number written by `count` decimal digits from `from`, or NaN. */
function digits(text: string, from: number, count: number): number {
  let value = 0
  for (let i = from; i < from + count; i++) {
    const d = text.charCodeAt(i) - ZERO
    if (d < 0 || d > 9) return NaN
    value = value * 10 + d
  }
  return value
}

/**
 * Day number of a `YYYY-MM-DD` text (years 0000 to 9999); NaN when the value
 * is not a text, has any other form or is not a real calendar day.
 */
export function parse_day(text: unknown): number {
  if (typeof text !== 'string' || text.length !== 10) return NaN
  if (text.charCodeAt(4) !== HYPHEN || text.charCodeAt(7) !== HYPHEN) return NaN
  const year = digits(text, 0, 4)
  const month = digits(text, 5, 2)
  const day = digits(text, 8, 2)
  if (!(month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month))) return NaN
  return day_from_civil(year, month, day)
}

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n)
}

export function format_day(n: number): string {
  const { year, month, day } = civil_from_day(n)
  return `${String(year).padStart(4, '0')}-${pad2(month)}-${pad2(day)}`
}

/** The text of the day `n` days after (before, for negative n) `text`. */
export function add_days(text: string, n: number): string {
  return format_day(parse_day(text) + n)
}

/** 0 for Sunday to 6 for Saturday. */
export function weekday(n: number): number {
  return (((n + 4) % 7) + 7) % 7
}

/**
 * The day `k` calendar months after day `origin`, keeping the origin's day of
 * the month; in a month that lacks that day (an origin on the 29th to 31st)
 * the month's last day is used instead. Always counted from the origin, so
 * the day comes back in the longer months.
 */
export function add_months(origin: number, k: number): number {
  const { year, month, day } = civil_from_day(origin)
  const index = year * 12 + (month - 1) + k
  const y = Math.floor(index / 12)
  const m = index - y * 12 + 1
  return day_from_civil(y, m, Math.min(day, days_in_month(y, m)))
}

/**
 * Today's day number: the calendar day that the local clock shows at `now`.
 * Every "today" of the interface comes from here; tests pass `now`, or fake
 * the clock.
 */
export function today_day(now: Date = new Date()): number {
  return day_from_civil(now.getFullYear(), now.getMonth() + 1, now.getDate())
}
