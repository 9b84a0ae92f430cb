// The part of the chart that is drawn: rows in whole blocks around the
// scrolled view, and the arrows whose route can reach into that stretch. A
// large project keeps a few blocks of rows and the arrows near them in the
// page, so a zoom or a drag redraws what is near the view only. The window
// moves in whole blocks and chunks, so ordinary scrolling redraws nothing.

import { link_ends, type ArrowLink } from './arrows'
import type { RowGeometry } from './rows'
import { ROW_HEIGHT } from './rows'
import { HEADER_HEIGHT } from './scale'

/** Up to this many rows are all drawn, wherever the view is. */
export const ALL_ROWS_UP_TO = 200
/** Rows are drawn in blocks of this many. */
export const ROW_BLOCK = 25
/** Rows drawn beyond each edge of the view, at least. */
export const ROW_MARGIN = 10
/** Columns of arrows are drawn in chunks of this many pixels… */
export const X_CHUNK = 256
/** …reaching at least this far beyond each side of the view. */
export const X_MARGIN = 256
/** How far an arrow's route and head reach beyond its two bar ends. */
export const ARROW_REACH = 30

/** The scrolled view of the chart container, in its content's pixels. */
export interface View {
  top: number
  left: number
  width: number
  height: number
}

/** Rows `first` to `end` (exclusive) and overlay x from `left` to `right`. */
export interface DrawWindow {
  first: number
  end: number
  left: number
  right: number
}

/**
 * What to draw of `count` rows for a view; null (everything) for a small
 * chart or while the view's size is not known.
 */
export function draw_window(view: View, count: number): DrawWindow | null {
  if (count <= ALL_ROWS_UP_TO || view.width <= 0 || view.height <= 0) return null
  const top = view.top - HEADER_HEIGHT
  const first_row = Math.max(0, Math.floor(top / ROW_HEIGHT) - ROW_MARGIN)
  const last_row = Math.ceil((top + view.height) / ROW_HEIGHT) + ROW_MARGIN
  const first = Math.min(count, Math.floor(first_row / ROW_BLOCK) * ROW_BLOCK)
  const end = Math.min(count, Math.ceil(last_row / ROW_BLOCK) * ROW_BLOCK)
  const left = Math.floor(Math.max(0, view.left - X_MARGIN) / X_CHUNK) * X_CHUNK
  const right = Math.ceil((view.left + view.width + X_MARGIN) / X_CHUNK) * X_CHUNK
  return { first, end: Math.max(first, end), left, right }
}

export function same_window(a: DrawWindow | null, b: DrawWindow | null): boolean {
  if (a === null || b === null) return a === b
  return a.first === b.first && a.end === b.end && a.left === b.left && a.right === b.right
}

/**
 * Whether a link's arrow can show inside the window: its rows overlap the
 * drawn rows and its two bar ends, widened by the route's reach, overlap the
 * drawn columns. The margins keep every cut end out of view.
 */
export function link_in_window(
  link: Pick<ArrowLink, 'from' | 'to' | 'type'>,
  geometry: readonly Pick<RowGeometry, 'left' | 'end_x'>[],
  w: DrawWindow,
): boolean {
  const low = Math.min(link.from, link.to)
  const high = Math.max(link.from, link.to)
  if (high < w.first || low >= w.end) return false
  const [x1, x3] = link_ends(link.type ?? 'FS', geometry[link.from]!, geometry[link.to]!)
  return Math.min(x1, x3) - ARROW_REACH <= w.right && Math.max(x1, x3) + ARROW_REACH >= w.left
}
