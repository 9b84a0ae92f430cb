// The part of a long task list that is drawn: rows in whole blocks around
// the scrolled view, with the rest stood in for by room before and after
// them so the scroll bar keeps the list's full length. Every kind of row has
// a fixed height, so where each row sits follows from the tasks alone and
// nothing is measured in the page. The window stays where it is while the
// view keeps a small margin inside it, and when it has to move it reaches
// further, in whole blocks: most frames of ordinary scrolling redraw nothing.

import type { Task } from '@frame/api/types'
import { ALL_ROWS_UP_TO, ROW_BLOCK } from '@chart/view_window'

export { ALL_ROWS_UP_TO, ROW_BLOCK }

/** Height of a row, border included; a row with an assignee has one more line. */
export const ROW_HEIGHT = 64
export const ROW_HEIGHT_WITH_ASSIGNEE = 81
/** Pixels drawn beyond each edge of the view, at least; less left moves the window… */
export const MARGIN = 160
/** …which then reaches this far beyond each edge of the view. */
export const OVERSCAN = 640

export function row_height(task: Pick<Task, 'assignee_name'>): number {
  return task.assignee_name ? ROW_HEIGHT_WITH_ASSIGNEE : ROW_HEIGHT
}

/** The top of each row, then the list's full height: `tasks.length + 1` entries. */
export function row_offsets(tasks: readonly Pick<Task, 'assignee_name'>[]): number[] {
  const offsets = new Array<number>(tasks.length + 1)
  let y = 0
  for (let i = 0; i < tasks.length; i++) {
    offsets[i] = y
    y += row_height(tasks[i]!)
  }
  offsets[tasks.length] = y
  return offsets
}

/** The list's scrolled view: its scroll top and its client height. */
export interface ListView {
  top: number
  height: number
}

/** Rows `first` to `end` (exclusive), with `before` and `after` pixels of room around them. */
export interface ListWindow {
  first: number
  end: number
  before: number
  after: number
}

/** The row covering `y`, clamped to the rows there are (count ≥ 1). */
function row_at(offsets: readonly number[], y: number): number {
  let low = 0
  let high = offsets.length - 2
  while (low < high) {
    const mid = (low + high + 1) >> 1
    if (offsets[mid]! <= y) low = mid
    else high = mid - 1
  }
  return low
}

/**
 * What to draw of the rows placed at `offsets` (from `row_offsets`) for a
 * view; null (everything) for a short list. A view below the end, as right
 * after the list got shorter and before the page clamps its scroll, counts as
 * scrolled to the end. The `previous` window is kept while it still holds the
 * view and its margins on the same rows.
 */
export function list_window(
  offsets: readonly number[],
  view: ListView,
  previous: ListWindow | null = null,
): ListWindow | null {
  const count = offsets.length - 1
  if (count <= ALL_ROWS_UP_TO) return null
  const total = offsets[count]!
  const height = Math.max(0, view.height)
  const top = Math.max(0, Math.min(view.top, total - height))
  if (
    previous !== null &&
    previous.end <= count &&
    previous.before === offsets[previous.first] &&
    previous.after === total - offsets[previous.end]! &&
    previous.first <= row_at(offsets, top - MARGIN) &&
    previous.end > row_at(offsets, top + height + MARGIN)
  )
    return previous
  const first = Math.floor(row_at(offsets, top - OVERSCAN) / ROW_BLOCK) * ROW_BLOCK
  const last = row_at(offsets, top + height + OVERSCAN)
  const end = Math.min(count, (Math.floor(last / ROW_BLOCK) + 1) * ROW_BLOCK)
  return { first, end, before: offsets[first]!, after: total - offsets[end]! }
}

export function same_list_window(a: ListWindow | null, b: ListWindow | null): boolean {
  if (a === null || b === null) return a === b
  return a.first === b.first && a.end === b.end && a.before === b.before && a.after === b.after
}

/**
 * The row at `y` as a fractional row number: 2.5 is halfway down the third
 * row. The chart, whose rows are all one height, scrolls to the same row
 * number, so the two panes show the same rows together.
 */
export function row_position(offsets: readonly number[], y: number): number {
  const count = offsets.length - 1
  if (count <= 0) return 0
  const total = offsets[count]!
  if (y >= total) return count
  const row = row_at(offsets, Math.max(0, y))
  const height = offsets[row + 1]! - offsets[row]!
  return row + Math.min(1, Math.max(0, (y - offsets[row]!) / height))
}

/** The list's scroll top for a fractional row number: the inverse of `row_position`. */
export function position_top(offsets: readonly number[], position: number): number {
  const count = offsets.length - 1
  if (count <= 0 || position <= 0) return 0
  if (position >= count) return offsets[count]!
  const row = Math.floor(position)
  return offsets[row]! + (position - row) * (offsets[row + 1]! - offsets[row]!)
}

/** The least scroll of the list that shows a whole row (its top when it does not fit). */
export function reveal_top(offsets: readonly number[], row: number, view: ListView): number {
  return reveal_span(offsets[row]!, offsets[row + 1]!, view)
}

/** The least scroll that shows the stretch from `top` to `bottom` (its top when it does not fit). */
export function reveal_span(top: number, bottom: number, view: ListView): number {
  if (top < view.top || bottom - top > view.height) return top
  if (bottom > view.top + view.height) return bottom - view.height
  return view.top
}
