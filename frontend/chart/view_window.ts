// The part of the chart that is drawn: rows in whole blocks around the
// scrolled view, and the arrows whose route can reach into that stretch. A
// large project keeps a few blocks of rows and the arrows near them in the
// page, so a zoom or a drag redraws what is near the view only. The window
// stays where it is while the view keeps a small margin inside it, and when
// it has to move it reaches further, in whole blocks and chunks: most frames
// of ordinary scrolling redraw nothing.

import { link_ends, type ArrowLink } from './arrows'
import type { RowGeometry } from './rows'
import { ROW_HEIGHT } from './rows'
import { HEADER_HEIGHT } from './scale'

/** Up to this many rows are all drawn, wherever the view is. */
export const ALL_ROWS_UP_TO = 200
/** Rows are drawn in blocks of this many. */
export const ROW_BLOCK = 25
/** Rows drawn beyond each edge of the view, at least; fewer left move the window… */
export const ROW_MARGIN = 2
/** …which then reaches this many rows beyond each edge of the view. */
export const ROW_OVERSCAN = 10
/** Columns of arrows are drawn in chunks of this many pixels. */
export const X_CHUNK = 256
/** Pixels drawn beyond each side of the view, at least; less left moves the window… */
export const X_MARGIN = 128
/** …which then reaches this far beyond each side of the view. */
export const X_OVERSCAN = 256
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
 * chart or while the view's size is not known. The `previous` window is
 * kept, in rows and in columns apart, while it still holds the view and its
 * margins.
 */
export function draw_window(
  view: View,
  count: number,
  previous: DrawWindow | null = null,
): DrawWindow | null {
  if (count <= ALL_ROWS_UP_TO || view.width <= 0 || view.height <= 0) return null
  const top = view.top - HEADER_HEIGHT
  const clamp = (row: number) => Math.max(0, Math.min(count, row))
  const view_first = Math.floor(top / ROW_HEIGHT)
  const view_last = Math.ceil((top + view.height) / ROW_HEIGHT)
  const rows_kept =
    previous !== null &&
    previous.end <= count &&
    previous.first <= clamp(view_first - ROW_MARGIN) &&
    previous.end >= clamp(view_last + ROW_MARGIN)
  let first: number
  let end: number
  if (rows_kept) ({ first, end } = previous)
  else {
    first = clamp(Math.floor((view_first - ROW_OVERSCAN) / ROW_BLOCK) * ROW_BLOCK)
    end = Math.max(first, clamp(Math.ceil((view_last + ROW_OVERSCAN) / ROW_BLOCK) * ROW_BLOCK))
  }
  const view_right = view.left + view.width
  const columns_kept =
    previous !== null &&
    previous.left <= Math.max(0, view.left - X_MARGIN) &&
    previous.right >= view_right + X_MARGIN
  let left: number
  let right: number
  if (columns_kept) ({ left, right } = previous)
  else {
    left = Math.floor(Math.max(0, view.left - X_OVERSCAN) / X_CHUNK) * X_CHUNK
    right = Math.ceil((view_right + X_OVERSCAN) / X_CHUNK) * X_CHUNK
  }
  if (rows_kept && columns_kept) return previous
  return { first, end, left, right }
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
