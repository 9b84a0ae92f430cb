// Dependency arrows: which links are drawn, their route between the linked
// ends of the two bars (a start is a bar's left end, a finish its right end:
// finish to start runs from the predecessor's right end to the successor's
// left end), and their colours. Coordinates are those of the overlay, whose
// y = 0 is the top of row 0.

import type { LinkType } from '@frame/api/types'
import type { RowGeometry } from './rows'
import { BAR_CENTRE, ROW_HEIGHT } from './rows'

/** Below this gap the route turns back along the successor's row. */
export const MIN_GAP = 8
const TURN_BACK = MIN_GAP + 10
const LOOP_OUT = 20
const LOOP_UP = 25
const LOOP_IN = 15

export type ArrowMarker = 'arrowhead' | 'arrowhead-ms' | 'arrowhead-violated'

/** Colour of a link its manual successor is placed against. */
export const VIOLATED_COLOUR = '#ef4444'

export interface ArrowTask {
  id: number
  status: string
  is_milestone?: boolean | null
  dependencies?: readonly number[] | null
  /** Types of the links to the predecessors; a predecessor not listed is finish to start. */
  links?: readonly { predecessor_id: number; type: LinkType }[] | null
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

/** Whether a link of this type leaves its predecessor's start (left end). */
const from_start = (type: LinkType): boolean => type === 'SS' || type === 'SF'
/** Whether a link of this type enters its successor's finish (right end). */
const to_finish = (type: LinkType): boolean => type === 'FF' || type === 'SF'

/** The x of the two linked ends: the predecessor's start or finish, the successor's. */
export function link_ends(
  type: LinkType,
  from: Pick<RowGeometry, 'left' | 'end_x'>,
  to: Pick<RowGeometry, 'left' | 'end_x'>,
): [number, number] {
  return [from_start(type) ? from.left : from.end_x, to_finish(type) ? to.end_x : to.left]
}

/**
 * Corners of a link's route from (x1, y1) to (x3, y2). Finish to start is
 * `arrow_points`. Otherwise the route leaves a start leftwards and a finish
 * rightwards, 18 px out, and enters a start from the left and a finish from
 * the right: start to start turns down left of both ends, finish to finish
 * right of both; start to finish turns in the middle of the gap when the
 * successor's finish lies at least 8 px left of the start, else it crosses
 * over half a row from the successor's centre line.
 */
export function link_points(
  type: LinkType,
  x1: number,
  y1: number,
  x3: number,
  y2: number,
  same_row: boolean,
): [number, number][] {
  if (type === 'FS') return arrow_points(x1, y1, x3, y2, same_row)
  if (type === 'SS' || type === 'FF') {
    const x2 = type === 'SS' ? Math.min(x1, x3) - TURN_BACK : Math.max(x1, x3) + TURN_BACK
    return [
      [x1, y1],
      [x2, y1],
      [x2, y2],
      [x3, y2],
    ]
  }
  if (x1 - x3 >= MIN_GAP && !same_row) {
    const x2 = x3 + (x1 - x3) * 0.5
    return [
      [x1, y1],
      [x2, y1],
      [x2, y2],
      [x3, y2],
    ]
  }
  const ym = y2 + (y2 >= y1 ? -ROW_HEIGHT / 2 : ROW_HEIGHT / 2)
  return [
    [x1, y1],
    [x1 - TURN_BACK, y1],
    [x1 - TURN_BACK, ym],
    [x3 + TURN_BACK, ym],
    [x3 + TURN_BACK, y2],
    [x3, y2],
  ]
}

/**
 * Whether a link's route runs one way along x (so a box may cut it at its
 * sides): a forward finish-to-start route, never a row's loop to itself.
 */
export function runs_one_way(type: LinkType, x1: number, x3: number, same_row: boolean): boolean {
  if (same_row) return false
  if (type === 'FS') return x3 - x1 >= MIN_GAP
  return type === 'SF' && x1 - x3 >= MIN_GAP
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
const COMPLETED_STYLE = { stroke: '#22c55e', marker: 'arrowhead' } as const
const MILESTONE_STYLE = { stroke: '#f59e0b', marker: 'arrowhead-ms' } as const
const PLAIN_STYLE = { stroke: '#6366f1', marker: 'arrowhead' } as const

export function arrow_style(pred: ArrowTask): { stroke: string; marker: ArrowMarker } {
  if (pred.status === 'completed') return COMPLETED_STYLE
  if (pred.is_milestone) return MILESTONE_STYLE
  return PLAIN_STYLE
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

/** A drawn link: the rows of its predecessor and successor, its type and its look. */
export interface ArrowLink {
  from: number
  to: number
  /** Finish to start when absent. */
  type?: LinkType
  stroke: string
  marker: ArrowMarker
}

/** Whether the link from a predecessor to a successor is violated (drawn red). */
export type ViolatedLink = (predecessor_id: number, successor_id: number) => boolean

/**
 * Every link whose two tasks are both rows, in row order of the successor and
 * list order of its predecessors (later arrows lie over earlier ones). Reads
 * no dates, so it stays the same while bars move.
 */
export function arrow_links(
  rows: readonly ArrowTask[],
  violated?: ViolatedLink,
  folded?: FoldedLinks | null,
): ArrowLink[] {
  const index = row_index(rows)
  if (folded) return folded_arrow_links(rows, index, folded, violated)
  const links: ArrowLink[] = []
  for (let j = 0; j < rows.length; j++) {
    const row = rows[j]!
    const deps = row.dependencies
    if (!deps || deps.length === 0) continue
    for (const p of deps) {
      const i = index.get(p)
      if (i === undefined) continue
      links.push(drawn_link(rows, i, j, p, violated))
    }
  }
  return links
}

/** The link from row i (task `p`) into row j, drawn by its type and whether it is violated. */
function drawn_link(
  rows: readonly ArrowTask[],
  i: number,
  j: number,
  p: number,
  violated?: ViolatedLink,
): ArrowLink {
  const row = rows[j]!
  const { stroke, marker }: { stroke: string; marker: ArrowMarker } = violated?.(p, row.id)
    ? { stroke: VIOLATED_COLOUR, marker: 'arrowhead-violated' }
    : arrow_style(rows[i]!)
  const link: ArrowLink = { from: i, to: j, stroke, marker }
  const type = row.links?.find((l) => l.predecessor_id === p)?.type
  if (type && type !== 'FS') link.type = type
  return link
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
  violated?: ViolatedLink,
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
    links.push(
      hidden || !index.has(p) || i === j
        ? { from: i, to: j, ...arrow_style(rows[i]!) }
        : drawn_link(rows, i, j, p, violated),
    )
  }
  for (let j = 0; j < rows.length; j++) {
    for (const p of rows[j]!.dependencies ?? []) add(p, j, false)
    for (const p of folded.inner_deps.get(rows[j]!.id) ?? []) add(p, j, true)
  }
  return links
}

/** The route of a link between two rows' bars, and whether it runs one way along x. */
function link_route_points(
  link: ArrowLink,
  geometry: readonly RowGeometry[],
): { points: [number, number][]; one_way: boolean; x3: number } | null {
  const type = link.type ?? 'FS'
  const [x1, x3] = link_ends(type, geometry[link.from]!, geometry[link.to]!)
  if (!Number.isFinite(x1) || !Number.isFinite(x3)) return null
  const y1 = ROW_HEIGHT * link.from + BAR_CENTRE
  const y2 = ROW_HEIGHT * link.to + BAR_CENTRE
  const same_row = link.from === link.to
  return {
    points: link_points(type, x1, y1, x3, y2, same_row),
    one_way: runs_one_way(type, x1, x3, same_row),
    x3,
  }
}

/** Path of a link, from row geometry (`geometry[i]` is row i's bar); "" when a date is unreadable. */
export function link_path(link: ArrowLink, geometry: readonly RowGeometry[]): string {
  const route = link_route_points(link, geometry)
  return route ? path_text(route.points) : ''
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
  const route = link_route_points(link, geometry)
  if (!route) return null
  const { points } = route
  if (link.from === link.to) return { d: path_text(points), offset: 0, head: true }
  return clip_route(
    points,
    route.one_way ? box : { top: box.top, bottom: box.bottom, left: -Infinity, right: Infinity },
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
    const route = link_route_points(link, geometry)
    if (!route) continue
    const { points, x3 } = route
    const y1 = ROW_HEIGHT * link.from + BAR_CENTRE
    const y2 = ROW_HEIGHT * link.to + BAR_CENTRE
    for (let k = 1; k < points.length; k++) {
      const [ax, ay] = points[k - 1]!
      const [bx, by] = points[k]!
      if (ay !== by || (ay !== y1 && ay !== y2)) continue
      const c = at(ay === y1 ? link.from : link.to)
      c.route_right = Math.max(c.route_right, ax, bx)
    }
    // Only a head into a start lies over the bar's text.
    const [px] = points[points.length - 2]!
    if (px > x3 && !to_finish(link.type ?? 'FS')) at(link.to).head_in = true
  }
  return out
}
