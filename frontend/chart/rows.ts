// Row and bar geometry below the header band, and the look of a bar that
// follows from a task's record. Pure values for the chart components.

import { parse_day } from '@calendar/days'
import type { Span, Timeline } from './scale'
import { bar_span, date_end_x } from './scale'

/** Rows are this far apart; row i starts at header + ROW_HEIGHT × i. */
export const ROW_HEIGHT = 50
export const BAR_TOP = 7
export const BAR_HEIGHT = 20
/** Vertical centre of a bar below its row's top. */
export const BAR_CENTRE = BAR_TOP + BAR_HEIGHT / 2
export const GHOST_TOP = 24
export const GHOST_HEIGHT = 10

/** Colour of a milestone bar, whatever its status. */
export const MILESTONE_COLOUR = '#f59e0b'
/** Colour of a summary's bracket bar. */
export const SUMMARY_COLOUR = '#1e293b'

export interface RowTask {
  id: number
  start_date: string
  end_date: string
}

export interface RowGeometry extends Span {
  /** Right end of the task's end-day column, where its outgoing arrows start. */
  end_x: number
}

/** One row's geometry with the dates it was worked out from. */
interface Placed {
  start_date: string
  end_date: string
  geometry: RowGeometry
}

/**
 * Last geometry of each record on one timeline. Handed back to
 * `row_geometry`, it lets a record whose dates are unchanged keep its
 * geometry object, so only moved bars are worked out again.
 */
export interface GeometryCache {
  timeline: Timeline | null
  placed: WeakMap<object, Placed>
}

export function geometry_cache(): GeometryCache {
  return { timeline: null, placed: new WeakMap() }
}

/** Horizontal geometry of every row's bar, in row order. */
export function row_geometry(
  tl: Timeline,
  rows: readonly RowTask[],
  cache: GeometryCache = geometry_cache(),
): RowGeometry[] {
  const out: RowGeometry[] = new Array(rows.length)
  for (let i = 0; i < rows.length; i++) out[i] = task_geometry(tl, rows[i]!, cache)
  return out
}

/** Horizontal geometry of one task's bar, kept in the cache like row_geometry's. */
export function task_geometry(tl: Timeline, task: RowTask, cache: GeometryCache): RowGeometry {
  if (cache.timeline !== tl) {
    cache.timeline = tl
    cache.placed = new WeakMap()
  }
  const start_date = task.start_date
  const end_date = task.end_date
  let placed = cache.placed.get(task)
  if (!placed || placed.start_date !== start_date || placed.end_date !== end_date) {
    placed = { start_date, end_date, geometry: dates_geometry(tl, start_date, end_date) }
    cache.placed.set(task, placed)
  }
  return placed.geometry
}

/** Horizontal geometry of a bar from its two dates. */
export function dates_geometry(tl: Timeline, start_date: string, end_date: string): RowGeometry {
  const span = bar_span(tl, start_date, end_date)
  return { left: span.left, width: span.width, end_x: date_end_x(tl, end_date) }
}

/** The dragged row and the dates it is previewed with. */
export interface MovingRow {
  row: number
  start_date: string
  end_date: string
}

/**
 * Whether a task's end date lies before its start date. Such a task (from
 * data kept before the editor refused it) is drawn as its start day alone and
 * marked, never as a bar of negative width.
 */
export function is_inverted(task: { start_date: string; end_date: string }): boolean {
  return parse_day(task.end_date) < parse_day(task.start_date)
}

export const INVERTED_TITLE = '结束日期早于开始日期'
