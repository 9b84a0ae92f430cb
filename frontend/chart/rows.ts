// Row and bar geometry below the header band, and the look of a bar that
// follows from a task's record. Pure values for the chart components.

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

export interface RowTask {
  id: number
  start_date: string
  end_date: string
}

export interface RowGeometry extends Span {
  /** Right end of the task's end-day column, where its outgoing arrows start. */
  end_x: number
}

/** Horizontal geometry of every row's bar, in row order. */
export function row_geometry(tl: Timeline, rows: readonly RowTask[]): RowGeometry[] {
  const out: RowGeometry[] = new Array(rows.length)
  for (let i = 0; i < rows.length; i++) {
    const task = rows[i]!
    const span = bar_span(tl, task.start_date, task.end_date)
    out[i] = { left: span.left, width: span.width, end_x: date_end_x(tl, task.end_date) }
  }
  return out
}

/** Total height of the rows. */
export function rows_height(count: number): number {
  return ROW_HEIGHT * count
}
