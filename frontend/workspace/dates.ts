// Calendar days as whole numbers: a date text "YYYY-MM-DD" maps to its day
// number counted from 1970-01-01, so the difference of two dates is a plain
// subtraction. Text that is not a real calendar day maps to NaN, and NaN
// carries through every comparison as "false".

const DAY_MS = 86_400_000

/** The number written by `count` decimal digits from `from`, or -1. */
function digits(text: string, from: number, count: number): number {
  let value = 0
  for (let i = from; i < from + count; i++) {
    const c = text.charCodeAt(i) - 48
    if (c < 0 || c > 9) return -1
    value = value * 10 + c
  }
  return value
}

/**
 * Days from 1970-01-01 to a proleptic Gregorian date of the years 0 to 9999
 * (civil calendar arithmetic). Years count from March, so a leap day ends
 * its year, and are moved on by one 400-year cycle (146,097 days) so that
 * every quotient is of a positive whole number and stays integer division.
 */
function day_number(year: number, month: number, day: number): number {
  const y = (month <= 2 ? year - 1 : year) + 400
  const doy = (((153 * (month > 2 ? month - 3 : month + 9) + 2) / 5) | 0) + day - 1
  return 365 * y + ((y / 4) | 0) - ((y / 100) | 0) + ((y / 400) | 0) + doy - 719_468 - 146_097
}

function days_in_month(year: number, month: number): number {
  if (month === 2) return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0) ? 29 : 28
  return month === 4 || month === 6 || month === 9 || month === 11 ? 30 : 31
}

export function parse_day(text: unknown): number {
  if (typeof text !== 'string' || text.length !== 10) return NaN
  if (text.charCodeAt(4) !== 45 || text.charCodeAt(7) !== 45) return NaN
  const year = digits(text, 0, 4)
  const month = digits(text, 5, 2)
  const day = digits(text, 8, 2)
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return NaN
  return day_number(year, month, day)
}

/** Today's day number by the local clock. */
export function today_day(now: Date = new Date()): number {
  return Math.round(Date.UTC(now.getFullYear(), now.getMonth(), now.getDate()) / DAY_MS)
}

/** Whole calendar days from `from` to `to` (negative when `to` is earlier). */
export function days_between(from: unknown, to: unknown): number {
  return parse_day(to) - parse_day(from)
}
