// Dependency arrows: which links are drawn, their route from the right end of
// the predecessor's bar to the left end of the successor's bar, and their
// colours. Coordinates are those of the overlay, whose y = 0 is the top of
// row 0.

import type { RowGeometry } from './rows'
import { BAR_CENTRE, ROW_HEIGHT } from './rows'

/** Below this gap the route turns back along the successor's row. */
export const MIN_GAP = 8
const TURN_BACK = MIN_GAP + 10
const LOOP_OUT = 20
const LOOP_UP = 25
const LOOP_IN = 15

export type ArrowMarker = 'arrowhead' | 'arrowhead-ms'

export interface ArrowTask {
  id: number
  status: string
  is_milestone?: boolean | null
  dependencies?: readonly number[] | null
}

export interface Arrow {
  d: string
  stroke: string
  marker: ArrowMarker
}

/**
 * Plain decimal text of a coordinate: whole numbers without a point, halves
 * with ".5", a leading minus for negatives. Fractions from the year scale are
 * kept to two decimals.
 */
export function format_number(n: number): string {
  const r = Math.round(n * 100) / 100
  return r === 0 ? '0' : String(r)
}

/**
 * Corners of the route from (x1, y1) to (x3, y2). A link of a row to itself
 * loops over the bar; a gap of at least 8 px turns down in its middle; a
 * smaller or negative gap runs 18 px past the later end and comes back along
 * the successor's row.
 */
export function arrow_points(
  x1: number,
  y1: number,
  x3: number,
  y2: number,
  same_row: boolean,
): [number, number][] {
  if (same_row) {
    const x2 = x1 + LOOP_OUT
    const ytop = y1 - LOOP_UP
    const xb = x3 - LOOP_IN
    return [
      [x1, y1],
      [x2, y1],
      [x2, ytop],
      [xb, ytop],
      [xb, y2],
      [x3, y2],
    ]
  }
  const gap = x3 - x1
  const x2 = gap >= MIN_GAP ? x1 + gap * 0.5 : Math.max(x1, x3) + TURN_BACK
  return [
    [x1, y1],
    [x2, y1],
    [x2, y2],
    [x3, y2],
  ]
}

/** "M x y L x y …" through the points. */
function path_text(points: readonly (readonly [number, number])[]): string {
  const f = format_number
  return points.map(([x, y], i) => `${i === 0 ? 'M' : 'L'} ${f(x)} ${f(y)}`).join(' ')
}

/** The route from (x1, y1) to (x3, y2) as path text (see arrow_points). */
export function arrow_path(
  x1: number,
  y1: number,
  x3: number,
  y2: number,
  same_row: boolean,
): string {
  return path_text(arrow_points(x1, y1, x3, y2, same_row))
}

export interface Box {
  top: number
  bottom: number
  left: number
  right: number
}

/** The stretch of a route inside a box. */
export interface ClippedRoute {
  d: string
  /** Length of the route before the stretch, to keep the dashes in place. */
  offset: number
  /** Whether the stretch ends where the route does, at the arrow's head. */
  head: boolean
}

/** Fractions of a segment from a to b (along one axis) that lie within min…max. */
function axis_part(a: number, b: number, min: number, max: number): [number, number] {
  if (a === b) return a < min || a > max ? [1, 0] : [0, 1]
  const t1 = (min - a) / (b - a)
  const t2 = (max - a) / (b - a)
  return [Math.max(0, Math.min(t1, t2)), Math.min(1, Math.max(t1, t2))]
}

/**
 * The part of a route inside the box, given that it is one stretch (the
 * route runs one way along each axis the box limits); null when none is.
 * Dashes along a long route are costly to draw, so far-off parts are cut.
 */
export function clip_route(points: readonly [number, number][], box: Box): ClippedRoute | null {
  const inside = ([x, y]: readonly [number, number]) =>
    x >= box.left && x <= box.right && y >= box.top && y <= box.bottom
  if (points.every(inside)) return { d: path_text(points), offset: 0, head: true }
  let total = 0
  let from = Infinity
  let to = -Infinity
  for (let k = 1; k < points.length; k++) {
    const [ax, ay] = points[k - 1]!
    const [bx, by] = points[k]!
    const length = Math.hypot(bx - ax, by - ay)
    // Fraction of the segment inside the box along x, then along y.
    let [lo, hi] = axis_part(ax, bx, box.left, box.right)
    const [lo_y, hi_y] = axis_part(ay, by, box.top, box.bottom)
    lo = Math.max(lo, lo_y)
    hi = Math.min(hi, hi_y)
    if (lo <= hi) {
      from = Math.min(from, total + lo * length)
      to = Math.max(to, total + hi * length)
    }
    total += length
  }
  if (!(from < to)) return null
  if (from <= 0 && to >= total) return { d: path_text(points), offset: 0, head: true }
  const out: [number, number][] = []
  let walked = 0
  for (let k = 1; k < points.length; k++) {
    const [ax, ay] = points[k - 1]!
    const [bx, by] = points[k]!
    const length = Math.hypot(bx - ax, by - ay)
    const at = (s: number): [number, number] => {
      const t = length === 0 ? 0 : (s - walked) / length
      return [ax + (bx - ax) * t, ay + (by - ay) * t]
    }
    if (out.length === 0 && from <= walked + length) out.push(at(Math.max(from, walked)))
    if (out.length > 0) {
      if (to <= walked + length) {
        out.push(at(to))
        break
      }
      out.push([bx, by])
    }
    walked += length
  }
  return { d: path_text(out), offset: from, head: to >= total }
}

/** Stroke and head of an arrow, from its predecessor. */
export function arrow_style(pred: ArrowTask): { stroke: string; marker: ArrowMarker } {
  if (pred.status === 'completed') return { stroke: '#22c55e', marker: 'arrowhead' }
  if (pred.is_milestone) return { stroke: '#f59e0b', marker: 'arrowhead-ms' }
  return { stroke: '#6366f1', marker: 'arrowhead' }
}

/** Index of each id's first row. */
export function row_index(rows: readonly ArrowTask[]): Map<number, number> {
  const index = new Map<number, number>()
  for (let i = 0; i < rows.length; i++) {
    const id = rows[i]!.id
    if (!index.has(id)) index.set(id, i)
  }
  return index
}

/** A drawn link: the rows of its predecessor and successor, and its look. */
export interface ArrowLink {
  from: number
  to: number
  stroke: string
  marker: ArrowMarker
}

/**
 * Every link whose two tasks are both rows, in row order of the successor and
 * list order of its predecessors (later arrows lie over earlier ones). Reads
 * no dates, so it stays the same while bars move.
 */
export function arrow_links(rows: readonly ArrowTask[], folded?: FoldedLinks | null): ArrowLink[] {
  const index = row_index(rows)
  if (folded) return folded_arrow_links(rows, index, folded)
  const links: ArrowLink[] = []
  for (let j = 0; j < rows.length; j++) {
    const deps = rows[j]!.dependencies
    if (!deps || deps.length === 0) continue
    for (const p of deps) {
      const i = index.get(p)
      if (i !== undefined) links.push({ from: i, to: j, ...arrow_style(rows[i]!) })
    }
  }
  return links
}

/** Tasks inside folded summaries, for their links to be drawn at the summary's row. */
export interface FoldedLinks {
  /** A hidden task's id → the id of the folded summary shown for it. */
  stand_in: ReadonlyMap<number, number>
  /** A folded summary's id → the predecessors of the tasks hidden in it. */
  inner_deps: ReadonlyMap<number, readonly number[]>
}

/** As arrow_links, a hidden task's end drawn at its folded summary, each pair once. */
function folded_arrow_links(
  rows: readonly ArrowTask[],
  index: ReadonlyMap<number, number>,
  folded: FoldedLinks,
): ArrowLink[] {
  const links: ArrowLink[] = []
  const seen = new Set<number>()
  const row_for = (id: number) => {
    const own = index.get(id)
    if (own !== undefined) return own
    const summary = folded.stand_in.get(id)
    return summary === undefined ? undefined : index.get(summary)
  }
  // A link inside one fold is not drawn.
  const add = (p: number, j: number, hidden: boolean) => {
    const i = row_for(p)
    if (i === undefined || (i === j && (hidden || !index.has(p)))) return
    const key = i * rows.length + j
    if (seen.has(key)) return
    seen.add(key)
    links.push({ from: i, to: j, ...arrow_style(rows[i]!) })
  }
  for (let j = 0; j < rows.length; j++) {
    for (const p of rows[j]!.dependencies ?? []) add(p, j, false)
    for (const p of folded.inner_deps.get(rows[j]!.id) ?? []) add(p, j, true)
  }
  return links
}

/** Path of a link, from row geometry (`geometry[i]` is row i's bar); "" when a date is unreadable. */
export function link_path(link: ArrowLink, geometry: readonly RowGeometry[]): string {
  const x1 = geometry[link.from]!.end_x
  const x3 = geometry[link.to]!.left
  if (!Number.isFinite(x1) || !Number.isFinite(x3)) return ''
  const y1 = ROW_HEIGHT * link.from + BAR_CENTRE
  const y2 = ROW_HEIGHT * link.to + BAR_CENTRE
  return arrow_path(x1, y1, x3, y2, link.from === link.to)
}

/**
 * A link's route cut to the box: a route that turns back runs both ways
 * along x, so it is cut above and below only; a row's loop to itself is
 * short and kept whole. Null when nothing of it is in the box or a date is
 * unreadable.
 */
export function link_route(
  link: ArrowLink,
  geometry: readonly RowGeometry[],
  box: Box,
): ClippedRoute | null {
  const x1 = geometry[link.from]!.end_x
  const x3 = geometry[link.to]!.left
  if (!Number.isFinite(x1) || !Number.isFinite(x3)) return null
  const y1 = ROW_HEIGHT * link.from + BAR_CENTRE
  const y2 = ROW_HEIGHT * link.to + BAR_CENTRE
  const points = arrow_points(x1, y1, x3, y2, link.from === link.to)
  if (link.from === link.to) return { d: path_text(points), offset: 0, head: true }
  const forward = x3 - x1 >= MIN_GAP
  return clip_route(
    points,
    forward ? box : { top: box.top, bottom: box.bottom, left: -Infinity, right: Infinity },
  )
}

/** What the arrows of one row leave free for the row's text. */
export interface RowClearance {
  /** An arrowhead comes back along the row into the bar's left end. */
  head_in: boolean
  /** Right end of the arrow stretches along the row's centre line. */
  route_right: number
}

/**
 * For each row that arrows run along, how they lie on its centre line: the
 * rightmost x of their horizontal stretches there, and whether one of them
 * ends going left, its head then lying over the start of the bar.
 */
export function row_clearances(
  links: readonly ArrowLink[],
  geometry: readonly RowGeometry[],
): Map<number, RowClearance> {
  const out = new Map<number, RowClearance>()
  const at = (row: number) => {
    let c = out.get(row)
    if (!c) out.set(row, (c = { head_in: false, route_right: -Infinity }))
    return c
  }
  for (const link of links) {
    const x1 = geometry[link.from]!.end_x
    const x3 = geometry[link.to]!.left
    if (!Number.isFinite(x1) || !Number.isFinite(x3)) continue
    const y1 = ROW_HEIGHT * link.from + BAR_CENTRE
    const y2 = ROW_HEIGHT * link.to + BAR_CENTRE
    const points = arrow_points(x1, y1, x3, y2, link.from === link.to)
    for (let k = 1; k < points.length; k++) {
      const [ax, ay] = points[k - 1]!
      const [bx, by] = points[k]!
      if (ay !== by || (ay !== y1 && ay !== y2)) continue
      const c = at(ay === y1 ? link.from : link.to)
      c.route_right = Math.max(c.route_right, ax, bx)
    }
    const [px] = points[points.length - 2]!
    if (px > x3) at(link.to).head_in = true
  }
  return out
}
