// Where the chart scrolls and how far it zooms when the user asks to see
// today, the whole plan, the selection or one task. Pure; the chart applies
// the results to its container.

import type { ChartRange, TimeScale, Timeline } from './scale'
import {
  TIME_SCALES,
  ZOOM_MAX,
  ZOOM_MIN,
  column_width,
  day_number_x,
  day_width,
  make_timeline,
} from './scale'

/** Share of the view left of today's column when the chart shows today. */
export const TODAY_AT = 1 / 3
/** Space kept between a revealed bar and the view's edge. */
export const REVEAL_MARGIN = 40

/** The horizontal scroll position that keeps `x` inside a content of `content` px. */
function clamp_left(x: number, view_width: number, content: number): number {
  return Math.max(0, Math.min(Math.round(x), Math.max(0, content - view_width)))
}

/**
 * Scroll position that shows today a third into the view, or null when
 * today lies outside the plan (before its origin or after its last day).
 */
export function today_left(tl: Timeline, today: number, view_width: number): number | null {
  if (today < tl.origin || today > tl.last_day) return null
  const x = day_number_x(tl, today) - view_width * TODAY_AT
  return clamp_left(x, view_width, day_number_x(tl, tl.last_day + 1))
}

/** Where the "今天" button scrolls: today, else the plan's end nearer to it. */
export function today_button_left(tl: Timeline, today: number, view_width: number): number {
  const content = day_number_x(tl, tl.last_day + 1)
  return (
    today_left(tl, today, view_width) ??
    (today < tl.origin ? 0 : clamp_left(content, view_width, content))
  )
}

export interface Fit {
  scale: TimeScale
  zoom: number
}

/**
 * The scale and zoom at which `days` calendar days fit in `view_width` px: the
 * current scale at the largest zoom (in steps of 0.1, up to 3) that fits, or
 * else the first coarser scale that fits; the coarsest at its smallest zoom
 * when nothing fits.
 */
export function fit_zoom(scale: TimeScale, days: number, view_width: number): Fit {
  const scales = TIME_SCALES.slice(TIME_SCALES.indexOf(scale))
  for (const s of scales) {
    for (let tenths = Math.round(ZOOM_MAX * 10); tenths >= Math.round(ZOOM_MIN * 10); tenths--) {
      const zoom = tenths / 10
      const per_day = day_width({
        scale: s,
        column_width: column_width(s, zoom),
        origin: 0,
        last_day: 0,
        cell_count: 0,
      })
      if (days * per_day <= view_width) return { scale: s, zoom }
    }
  }
  return { scale: 'year', zoom: ZOOM_MIN }
}

/** The scroll position that shows `range` from its start once the chart is at `fit`. */
export function fit_left(plan: ChartRange, range: ChartRange, fit: Fit): number {
  const tl = make_timeline(fit.scale, column_width(fit.scale, fit.zoom), plan)
  return Math.max(0, Math.round(day_number_x(tl, range.origin)))
}

export interface Box {
  left: number
  right: number
}

/**
 * The least horizontal scroll that brings a bar into view with a margin on
 * both sides; a bar wider than the view is shown from its start.
 */
export function reveal_left(bar: Box, view_left: number, view_width: number): number {
  const room = view_width - 2 * REVEAL_MARGIN
  if (bar.right - bar.left > room || bar.left - REVEAL_MARGIN < view_left)
    return Math.max(0, bar.left - REVEAL_MARGIN)
  if (bar.right + REVEAL_MARGIN > view_left + view_width)
    return bar.right + REVEAL_MARGIN - view_width
  return view_left
}
