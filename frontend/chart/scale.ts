// The chart's time axis: scales, zoom, the chart range, header cells and the
// mapping from calendar days to horizontal pixels. Everything here is a plain
// function of its inputs; the components only draw what these return.
//
// Day, week and month scales give every calendar day one column of
// `column_width` pixels. In the year scale a column is one calendar month, from
// its 1st to its last day, starting with the month that holds `chart_origin`;
// the days of a month share its column in proportion, so bars, ghosts, arrows
// and the today line fall inside the month cells that hold their dates.

import {
  add_months,
  civil_from_day,
  day_from_civil,
  format_day,
  parse_day,
  weekday,
} from '@calendar/days'

export type TimeScale = 'day' | 'week' | 'month' | 'year'

export const TIME_SCALES: readonly TimeScale[] = ['day', 'week', 'month', 'year']

/** Column width in pixels at zoom 1. */
export const BASE_COLUMN_WIDTH: Readonly<Record<TimeScale, number>> = {
  day: 48,
  week: 36,
  month: 18,
  year: 40,
}

/** The zoom factor a scale button sets. */
export const SWITCH_ZOOM: Readonly<Record<TimeScale, number>> = {
  day: 1,
  week: 1,
  month: 1.2,
  year: 1,
}

export const SCALE_BUTTON_LABELS: Readonly<Record<TimeScale, string>> = {
  day: '📅 日',
  week: '📆 周',
  month: '🗓️ 月',
  year: '📊 年',
}

export const ZOOM_MIN = 0.3
export const ZOOM_MAX = 3
export const ZOOM_STEP = 0.1

/** Height of the header band; rows begin right under it. */
export const HEADER_HEIGHT = 36

/** Days the range reaches before the earliest start and after the latest date. */
export const RANGE_LEAD_DAYS = 2
export const RANGE_TRAIL_DAYS = 5

// ---------------------------------------------------------------- zoom

/** Base width × zoom, rounded to a whole pixel (an exact half rounds up). */
export function column_width(scale: TimeScale, zoom: number): number {
  return Math.floor(BASE_COLUMN_WIDTH[scale] * zoom + 0.5 + 1e-9)
}

function one_decimal(value: number): number {
  return Math.round(value * 10) / 10
}

/**
 * The zoom after one wheel event: turned away from the user (negative vertical
 * delta) zooms in, anything else, a zero or purely horizontal turn included,
 * zooms out; the result stays within 0.3 to 3.
 */
export function wheel_zoom(zoom: number, delta_y: number): number {
  const next = delta_y < 0 ? zoom + ZOOM_STEP : zoom - ZOOM_STEP
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, one_decimal(next)))
}

/** The slider's tooltip: one decimal followed by x (1.2x). */
export function zoom_tooltip(zoom: number): string {
  return `${zoom.toFixed(1)}x`
}

export function zoom_storage_key(scale: TimeScale): string {
  return `gantt_zoom_${scale}`
}

/**
 * A stored zoom text read as a number, or null when nothing usable is stored:
 * a missing key, or a text that is not a number from 0.3 to 3.
 */
export function parse_stored_zoom(text: string | null | undefined): number | null {
  if (text == null || text.trim() === '') return null
  const value = Number(text)
  if (!Number.isFinite(value) || value < ZOOM_MIN || value > ZOOM_MAX) return null
  return value
}

/** The stored zoom of a scale, or null; storage failures count as nothing stored. */
export function read_stored_zoom(
  storage: Pick<Storage, 'getItem'>,
  scale: TimeScale,
): number | null {
  try {
    return parse_stored_zoom(storage.getItem(zoom_storage_key(scale)))
  } catch {
    return null
  }
}

/**
 * Stores a zoom. Wheel steps are written with exactly one decimal; the slider
 * writes its value as plain decimal text.
 */
export function write_stored_zoom(
  storage: Pick<Storage, 'setItem'>,
  scale: TimeScale,
  zoom: number,
  form: 'one_decimal' | 'plain',
): void {
  try {
    storage.setItem(
      zoom_storage_key(scale),
      form === 'one_decimal' ? zoom.toFixed(1) : String(zoom),
    )
  } catch {
    // A full or unavailable storage only loses the remembered zoom.
  }
}

// ---------------------------------------------------------------- range

export interface DatedTask {
  start_date: string
  end_date: string
}

export interface ChartRange {
  /** Day number of the first header cell, the zero of every position. */
  origin: number
  /** Day number of the last day the header must reach. */
  last_day: number
}

/**
 * Earliest start − 2 days to the latest start or end + 5 days. Dates that
 * cannot be read are left out; null when no task has a readable start.
 */
export function chart_range(tasks: readonly DatedTask[]): ChartRange | null {
  let earliest = Infinity
  let latest = -Infinity
  for (const task of tasks) {
    const start = parse_day(task.start_date)
    const end = parse_day(task.end_date)
    if (start < earliest) earliest = start
    if (start > latest) latest = start
    if (end > latest) latest = end
  }
  if (earliest === Infinity) return null
  return { origin: earliest - RANGE_LEAD_DAYS, last_day: latest + RANGE_TRAIL_DAYS }
}

// ---------------------------------------------------------------- mapping

export interface Timeline {
  scale: TimeScale
  column_width: number
  origin: number
  last_day: number
  /** Number of header cells. */
  cell_count: number
}

/** Day number of the 1st of the month that holds day n. */
function month_start(n: number): number {
  const { year, month } = civil_from_day(n)
  return day_from_civil(year, month, 1)
}

export function make_timeline(scale: TimeScale, width: number, range: ChartRange): Timeline {
  let cell_count: number
  if (scale === 'year') {
    const first = month_start(range.origin)
    cell_count = 0
    while (add_months(first, cell_count) <= range.last_day) cell_count++
  } else {
    cell_count = range.last_day - range.origin + 1
  }
  return { scale, column_width: width, origin: range.origin, last_day: range.last_day, cell_count }
}

/** Index of the year-scale cell (the month) that holds day n, and its 1st. */
function month_cell(tl: Timeline, n: number): { index: number; start: number } {
  const o = civil_from_day(tl.origin)
  const d = civil_from_day(n)
  return {
    index: (d.year - o.year) * 12 + (d.month - o.month),
    start: day_from_civil(d.year, d.month, 1),
  }
}

/** Horizontal position of the left edge of day number n. */
export function day_number_x(tl: Timeline, n: number): number {
  if (tl.scale !== 'year') return (n - tl.origin) * tl.column_width
  const { index, start } = month_cell(tl, n)
  const next = add_months(start, 1)
  return (index + (n - start) / (next - start)) * tl.column_width
}

/** Whole calendar days from the chart origin to the date (negative before it). */
export function day_offset(tl: Timeline, date: string): number {
  return parse_day(date) - tl.origin
}

/** Left edge of the date's column. */
export function date_x(tl: Timeline, date: string): number {
  return day_number_x(tl, parse_day(date))
}

/** Right edge of the date's column (the left edge of the next day). */
export function date_end_x(tl: Timeline, date: string): number {
  return day_number_x(tl, parse_day(date) + 1)
}

/** Pixels per calendar day, used to turn a pointer distance into days. */
export function day_width(tl: Timeline): number {
  return tl.scale === 'year' ? (tl.column_width * 12) / 365.2425 : tl.column_width
}

export interface Span {
  left: number
  width: number
}

/**
 * The box of a start and end date, the end day included. A pair whose end lies
 * before its start gets the single start day; in the day, week and month
 * scales that is one `column_width`, in the year scale the start day's share
 * of its month.
 */
export function bar_span(tl: Timeline, start_date: string, end_date: string): Span {
  const start = parse_day(start_date)
  const end = Math.max(parse_day(end_date), start)
  if (tl.scale !== 'year') {
    return {
      left: (start - tl.origin) * tl.column_width,
      width: (end - start + 1) * tl.column_width,
    }
  }
  const left = day_number_x(tl, start)
  return { left, width: day_number_x(tl, end + 1) - left }
}

export function timeline_width(tl: Timeline): number {
  return tl.cell_count * tl.column_width
}

// ---------------------------------------------------------------- header

export interface HeaderCell {
  primary: string
  secondary: string
  full: string
  isToday: boolean
}

const WEEKDAY_CHARS = ['日', '一', '二', '三', '四', '五', '六']

function cell_labels(scale: TimeScale, n: number): [string, string] {
  const { year, month, day } = civil_from_day(n)
  switch (scale) {
    case 'day':
      return [`${month}/${day}`, `周${WEEKDAY_CHARS[weekday(n)]}`]
    case 'week':
      return [weekday(n) === 1 ? `${month}/${day}` : '', '']
    case 'month':
      return day === 1 ? [`${month}月`, `${year}`] : ['', '']
    case 'year':
      return month === 1 ? [`${year}`, ''] : ['', `${month}月`]
  }
}

/** Day number of cell k's date: a day, or in the year scale the 1st of a month. */
function cell_day(tl: Timeline, k: number): number {
  return tl.scale === 'year' ? add_months(month_start(tl.origin), k) : tl.origin + k
}

/**
 * The header cells, dated from the origin (in the year scale from the 1st of
 * its month). A cell is today's when it holds today: in the year scale that is
 * the month cell whose span contains today.
 */
export function header_cells(tl: Timeline, today: number): HeaderCell[] {
  const cells: HeaderCell[] = new Array(tl.cell_count)
  let next = cell_day(tl, 0)
  for (let k = 0; k < tl.cell_count; k++) {
    const n = next
    next = cell_day(tl, k + 1)
    const [primary, secondary] = cell_labels(tl.scale, n)
    cells[k] = { primary, secondary, full: format_day(n), isToday: n <= today && today < next }
  }
  return cells
}

/** Middle of today's column, or null when today lies outside the header. */
export function today_x(tl: Timeline, today: number): number | null {
  if (today < cell_day(tl, 0) || today >= cell_day(tl, tl.cell_count)) return null
  return (day_number_x(tl, today) + day_number_x(tl, today + 1)) / 2
}
