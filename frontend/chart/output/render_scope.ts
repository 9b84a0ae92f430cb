// What the renderer needs to copy of the page. It draws only the chart
// container's visible box, yet by default copies and measures the whole page;
// with hundreds of tasks that is most of the export's time. Everything beside
// the chart is left out of its copy, and of the chart's rows only those in
// view (and their neighbours) keep their bars: rows above the view stay as
// empty bands so that the rows below them keep their places.

import { ROW_HEIGHT } from '../rows'
import { HEADER_HEIGHT } from '../scale'

export interface RowRange {
  /** First row drawn with its content. */
  first: number
  /** One past the last row kept at all. */
  end: number
}

/** Rows of `count` that intersect the visible band, with one more each side. */
export function visible_rows(scroll_top: number, view_height: number, count: number): RowRange {
  const top = scroll_top - HEADER_HEIGHT
  const first = Math.max(0, Math.floor(top / ROW_HEIGHT) - 1)
  const end = Math.min(count, Math.ceil((top + view_height) / ROW_HEIGHT) + 1)
  return { first: Math.min(first, end), end: Math.max(end, 0) }
}

/**
 * A filter for the renderer's copy: true for an element that need not be
 * copied to draw `container` as it is displayed now.
 */
export function outside_view(container: HTMLElement): (node: Element) => boolean {
  const doc = container.ownerDocument
  // Rows know their place: the chart leaves rows far from the view out.
  const rows = [...container.querySelectorAll<HTMLElement>('.gantt-row')]
  const place = rows.map((row, i) => (row.dataset.row === undefined ? i : Number(row.dataset.row)))
  const count = Math.max(0, ...place.map((p) => p + 1))
  const { first, end } = visible_rows(container.scrollTop, container.clientHeight, count)
  const dropped = new Set<Element>(rows.filter((_, i) => place[i]! >= end))
  const emptied = new Set<Element>(rows.filter((_, i) => place[i]! < first))
  return (node) => {
    if (dropped.has(node)) return true
    if (node.parentElement && emptied.has(node.parentElement)) return true
    if (container.contains(node) || node.contains(container)) return false
    // Beside the chart in the page's body; the head (style sheets) is kept.
    return doc.body.contains(node)
  }
}
