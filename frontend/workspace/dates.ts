// Calendar days as whole numbers: a date text "YYYY-MM-DD" maps to its day
// number counted from 1970-01-01, so the difference of two dates is a plain
// subtraction. Text that is not a real calendar day maps to NaN, and NaN
// carries through every comparison as "false".

const DAY_MS = 86_400_000
const DATE_RE = /^(\d{4})-(\d{2})-(\d{2})$/

export function parse_day(text: unknown): number {
  if (typeof text !== 'string') return NaN
  const m = DATE_RE.exec(text)
  if (!m) return NaN
  const year = Number(m[1])
  const month = Number(m[2])
  const day = Number(m[3])
  const ms = Date.UTC(year, month - 1, day)
  const back = new Date(ms)
  if (back.getUTCMonth() !== month - 1 || back.getUTCDate() !== day) return NaN
  return Math.round(ms / DAY_MS)
}

/** Today's day number by the local clock. */
export function today_day(now: Date = new Date()): number {
  return Math.round(Date.UTC(now.getFullYear(), now.getMonth(), now.getDate()) / DAY_MS)
}

/** Whole calendar days from `from` to `to` (negative when `to` is earlier). */
export function days_between(from: unknown, to: unknown): number {
  return parse_day(to) - parse_day(from)
}
