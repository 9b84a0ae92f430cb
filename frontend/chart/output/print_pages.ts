// The paged print document: one sheet per page of the grid, each with the
// timeline header and the task columns repeated, the project's name, the
// print time, its position in the grid and a legend; an overview of the
// whole plan comes first when there is more than one page. Everything is
// drawn as HTML and SVG, so text stays text on paper and in a PDF, and every
// colour prints whatever the print dialog's background setting.

import { add_months, civil_from_day, day_from_civil, parse_day, weekday } from '@calendar/days'
import { STATUS_TABLE, status_colour } from '@tasks/urgency'
import { arrow_links, clip_route, link_points, runs_one_way, type ArrowLink } from '../arrows'
import { text_width } from '../labels'
import { MILESTONE_COLOUR, SUMMARY_COLOUR } from '../rows'
import type { PageSlice } from './pagination'
import { PAPER_MM, printable_area } from './pagination'
import { cell_text, page_position, type PlanTask, type PrintPlan } from './print_plan'
import { escape_html, print_project_name } from './print_template'

/** What a printed bar reads of its task beyond the plan's fields. */
export interface PrintTask extends PlanTask {
  status: string
  color: string | null
  is_milestone?: boolean
  /** Drawn as a bracket over its subtree's span. */
  is_summary?: boolean
  dependencies?: readonly number[] | null
}

export interface PageContext<T extends PrintTask> {
  project_name: string | null | undefined
  /** Already formatted, see `format_print_time`. */
  print_time: string
  /** Today's day number, for the today line. */
  today: number
  is_critical: (task: T) => boolean
  /** The compared baseline's dates of a task while ghosts are shown. */
  ghost_of: (task: T) => { start_date?: string | null; end_date?: string | null } | undefined
  /** Whether the dependency arrows are drawn. */
  arrows: boolean
}

/**
 * Fonts of the printout. Digits and Latin come from DejaVu Sans, emoji from
 * the colour emoji font, Chinese from a TrueType font first: in a PDF that
 * WebKit writes from an OpenType CJK font (Noto Sans CJK), some ideographs
 * read back as their look-alike radicals (甘 → ⽢), so searching and copying
 * the text fails; Chromium draws such a font as Type 3 glyph procedures. The
 * emoji font comes after DejaVu Sans, which keeps it from taking the digits.
 */
export const PRINT_FONT_STACK =
  '"DejaVu Sans", "Noto Color Emoji", "Droid Sans Fallback", "Noto Sans CJK SC", "Microsoft YaHei", "PingFang SC", sans-serif'

/**
 * Fonts of the pages the desktop app paints into a PDF: its text engine finds
 * emoji on its own, and would take the digits from a colour emoji font named
 * here, so none is.
 */
const PDF_FONT_STACK = "'DejaVu Sans', 'Droid Sans Fallback', 'Noto Sans CJK SC', sans-serif"

const MM = (n: number) => `${Math.round(n * 100) / 100}mm`
const n2 = (n: number) => String(Math.round(n * 100) / 100)
const BAR_TOP = 5
const BAR_HEIGHT = 18
const GHOST_TOP = 19
const GHOST_HEIGHT = 8
const TEXT_BASE = 18
const LABEL_PAD = 6
const CRITICAL_ROW = '#fef2f2'
const CRITICAL_EDGE = '#dc2626'
const TODAY_COLOUR = '#ef4444'
const GRID_COLOUR = '#eef2f6'

const month_start = (n: number) => {
  const { year, month } = civil_from_day(n)
  return day_from_civil(year, month, 1)
}

/** The span of a task in days relative to the plan's first day; an inverted task is its start day. */
function span_of(plan: PrintPlan, start_date: string, end_date: string): [number, number] {
  const start = parse_day(start_date)
  const end = Math.max(parse_day(end_date), start)
  return [start - plan.first_day, end - plan.first_day + 1]
}

/** One page of the grid as an SVG drawing, at the plan's own size, scaled by its view box. */
function page_drawing<T extends PrintTask>(
  plan: PrintPlan<T>,
  page: PageSlice,
  ctx: PageContext<T>,
  links: readonly ArrowLink[],
): string {
  const { layout, grid } = plan
  const x0 = layout.columns_px
  const width = x0 + (page.end_day - page.first_day) * layout.day_px
  const height = layout.header_px + (page.end_row - page.first_row) * layout.row_px
  const x = (rel_day: number) => x0 + (rel_day - page.first_day) * layout.day_px
  const id = `p${page.number}`
  const out: string[] = []
  out.push(
    `<svg class="sheet-chart" xmlns="http://www.w3.org/2000/svg" width="${n2(width * grid.scale)}" height="${n2(height * grid.scale)}" viewBox="0 0 ${n2(width)} ${n2(height)}" font-size="10">`,
    `<defs><clipPath id="${id}-tl"><rect x="${n2(x0)}" y="0" width="${n2(width - x0)}" height="${n2(height)}"/></clipPath>`,
  )
  let cx = 0
  for (const [k, column] of plan.columns.entries()) {
    out.push(
      `<clipPath id="${id}-c${k}"><rect x="${cx}" y="0" width="${column.width - 4}" height="${n2(height)}"/></clipPath>`,
    )
    cx += column.width
  }
  out.push('</defs>')

  // Rows: critical-path shading, separators, the task columns.
  const row_y = (r: number) => layout.header_px + (r - page.first_row) * layout.row_px
  for (let r = page.first_row; r < page.end_row; r++) {
    const task = plan.rows[r]!
    const y = row_y(r)
    if (ctx.is_critical(task)) {
      out.push(
        `<rect x="0" y="${y}" width="${n2(width)}" height="${layout.row_px}" fill="${CRITICAL_ROW}"/>`,
      )
    }
    out.push(
      `<line x1="0" x2="${n2(width)}" y1="${y + layout.row_px}" y2="${y + layout.row_px}" stroke="${GRID_COLOUR}"/>`,
    )
  }

  // Timeline header and its grid.
  out.push(`<rect x="0" y="0" width="${n2(width)}" height="${layout.header_px}" fill="#f8fafc"/>`)
  out.push(`<g clip-path="url(#${id}-tl)">`)
  const first_abs = plan.first_day + page.first_day
  const end_abs = plan.first_day + page.end_day
  const wide_months = layout.day_px * 30 >= 90
  for (let m = month_start(first_abs); m < end_abs; m = add_months(m, 1)) {
    const { year, month } = civil_from_day(m)
    const label = wide_months ? `${year}年${month}月` : `${month}月`
    const mx = x(m - plan.first_day)
    // A month begun on an earlier page is named at this page's edge where its rest has room.
    const from = Math.max(m, first_abs)
    const room = (Math.min(add_months(m, 1), end_abs) - from) * layout.day_px
    out.push(`<line x1="${n2(mx)}" x2="${n2(mx)}" y1="0" y2="${n2(height)}" stroke="#e2e8f0"/>`)
    if (room >= text_width(label, 10) + 6) {
      out.push(
        `<text x="${n2(x(from - plan.first_day) + 3)}" y="13" font-weight="700" fill="#475569">${label}</text>`,
      )
    }
  }
  const each_day = plan.label_scale === 'day' && layout.day_px >= 16
  const each_week = !each_day && plan.label_scale !== 'year' && layout.day_px * 7 >= 30
  if (each_day || each_week) {
    for (let d = first_abs; d < end_abs; d++) {
      if (each_week && weekday(d) !== 1) continue
      const dx = x(d - plan.first_day)
      const { month, day } = civil_from_day(d)
      const label = each_day ? String(day) : `${month}/${day}`
      const tx = each_day ? dx + layout.day_px / 2 : dx + 2
      out.push(
        `<line x1="${n2(dx)}" x2="${n2(dx)}" y1="18" y2="${n2(height)}" stroke="${GRID_COLOUR}"/>`,
        `<text x="${n2(tx)}" y="31" fill="#64748b"${each_day ? ' text-anchor="middle"' : ''}>${label}</text>`,
      )
    }
  }
  const today = ctx.today - plan.first_day
  if (today >= page.first_day && today < page.end_day) {
    const tx = x(today) + layout.day_px / 2
    out.push(
      `<line x1="${n2(tx)}" x2="${n2(tx)}" y1="${layout.header_px}" y2="${n2(height)}" stroke="${TODAY_COLOUR}" stroke-opacity="0.45" stroke-width="2"/>`,
    )
  }

  // Ghosts, bars and their labels.
  for (let r = page.first_row; r < page.end_row; r++) {
    const task = plan.rows[r]!
    const y = row_y(r)
    const ghost = task.is_milestone ? undefined : ctx.ghost_of(task)
    if (ghost?.start_date && ghost.end_date) {
      const [gs, ge] = span_of(plan, ghost.start_date, ghost.end_date)
      if (ge > page.first_day && gs < page.end_day) {
        out.push(
          `<rect x="${n2(x(gs))}" y="${y + GHOST_TOP}" width="${n2((ge - gs) * layout.day_px)}" height="${GHOST_HEIGHT}" rx="2" fill="#94a3b8" fill-opacity="0.3" stroke="#94a3b8" stroke-dasharray="3 2"/>`,
        )
      }
    }
    const [s, e] = span_of(plan, task.start_date, task.end_date)
    const critical = ctx.is_critical(task)
    const edge = critical ? ` stroke="${CRITICAL_EDGE}" stroke-width="1.5"` : ''
    const name = escape_html(task.name)
    const pct = `${task.progress}%`
    const needed = text_width(task.name, 10) + 4 + text_width(pct, 10)
    let label_x: number
    let inside = false
    let shape: string
    if (task.is_milestone) {
      const mx = x(s) + layout.day_px / 2
      const my = y + BAR_TOP + BAR_HEIGHT / 2
      shape = `<polygon points="${n2(mx)},${my - 8} ${n2(mx + 8)},${my} ${n2(mx)},${my + 8} ${n2(mx - 8)},${my}" fill="${MILESTONE_COLOUR}" stroke="#d97706"${edge}/>`
      label_x = mx + 12
    } else {
      const left = x(s)
      const right = x(e)
      shape = task.is_summary
        ? summary_shape(left, right, y + BAR_TOP, edge)
        : `<rect x="${n2(left)}" y="${y + BAR_TOP}" width="${n2(right - left)}" height="${BAR_HEIGHT}" rx="4" fill="${status_colour(task)}"${edge}/>`
      // A bar that comes from the page before carries its text from the page's edge.
      const shown_left = Math.max(left, x0)
      inside = right - shown_left - 2 * LABEL_PAD >= needed
      label_x = inside ? shown_left + LABEL_PAD : right + LABEL_PAD
    }
    // Text beside a bar goes with the bar: none where the bar ended on an earlier page.
    const bar_here = x(e) > x0 && x(s) < width
    if (bar_here) out.push(shape)
    if (bar_here && label_x < width) {
      const fill = inside ? '#ffffff' : '#334155'
      const pct_fill = inside ? '#ffffffd9' : '#64748b'
      out.push(
        `<text x="${n2(label_x)}" y="${y + TEXT_BASE}" fill="${fill}" font-weight="600">${name}<tspan dx="4" fill="${pct_fill}" font-weight="700">${pct}</tspan></text>`,
      )
    }
  }
  out.push(page_arrows(plan, page, links, x, row_y))
  out.push('</g>')

  // Task columns over everything that runs left of the timeline.
  out.push(`<rect x="0" y="0" width="${x0}" height="${n2(height)}" fill="#ffffff"/>`)
  out.push(`<rect x="0" y="0" width="${x0}" height="${layout.header_px}" fill="#f8fafc"/>`)
  for (let r = page.first_row; r < page.end_row; r++) {
    if (ctx.is_critical(plan.rows[r]!)) {
      out.push(
        `<rect x="0" y="${row_y(r)}" width="${x0}" height="${layout.row_px}" fill="${CRITICAL_ROW}"/>`,
      )
    }
  }
  cx = 0
  for (const [k, column] of plan.columns.entries()) {
    out.push(
      `<g clip-path="url(#${id}-c${k})"><text x="${cx + 4}" y="23" font-weight="700" fill="#475569">${column.label}</text>`,
    )
    for (let r = page.first_row; r < page.end_row; r++) {
      const text = escape_html(cell_text(plan.rows[r]!, column.key))
      out.push(`<text x="${cx + 4}" y="${row_y(r) + TEXT_BASE}" fill="#1e293b">${text}</text>`)
    }
    out.push('</g>')
    cx += column.width
    out.push(`<line x1="${cx}" x2="${cx}" y1="0" y2="${n2(height)}" stroke="#e2e8f0"/>`)
  }
  out.push(
    `<line x1="0" x2="${n2(width)}" y1="${layout.header_px}" y2="${layout.header_px}" stroke="#e2e8f0" stroke-width="2"/>`,
  )
  out.push('</svg>')
  return out.join('')
}

/**
 * The dependency arrows that cross a page, routed as on screen between the
 * linked ends of the two bars, dashed in
 * the predecessor's colour; the page's clip cuts them at its edges.
 */
function page_arrows<T extends PrintTask>(
  plan: PrintPlan<T>,
  page: PageSlice,
  links: readonly ArrowLink[],
  x: (rel_day: number) => number,
  row_y: (row: number) => number,
): string {
  const { layout } = plan
  const centre = BAR_TOP + BAR_HEIGHT / 2
  const box = {
    left: layout.columns_px,
    right: layout.columns_px + (page.end_day - page.first_day) * layout.day_px,
    top: layout.header_px,
    bottom: row_y(page.end_row),
  }
  const out: string[] = []
  for (const link of links) {
    const low = Math.min(link.from, link.to)
    const high = Math.max(link.from, link.to)
    if (high < page.first_row || low >= page.end_row) continue
    const from = plan.rows[link.from]!
    const to = plan.rows[link.to]!
    // A start is a bar's left end, a finish its right end.
    const type = link.type ?? 'FS'
    const from_span = span_of(plan, from.start_date, from.end_date)
    const to_span = span_of(plan, to.start_date, to.end_date)
    const x1 = x(type === 'SS' || type === 'SF' ? from_span[0] : from_span[1])
    const x3 = x(type === 'FF' || type === 'SF' ? to_span[1] : to_span[0])
    if (!Number.isFinite(x1) || !Number.isFinite(x3)) continue
    const y1 = row_y(link.from) + centre
    const y2 = row_y(link.to) + centre
    const same_row = link.from === link.to
    const points = link_points(type, x1, y1, x3, y2, same_row)
    const xs = points.map(([px]) => px)
    if (Math.max(...xs) < box.left || Math.min(...xs) > box.right) continue
    // A route that turns back runs both ways along x: cut it above and below only.
    const forward = runs_one_way(type, x1, x3, same_row)
    const route = clip_route(points, forward ? box : { ...box, left: -Infinity, right: Infinity })
    if (!route) continue
    out.push(
      `<path d="${route.d}" fill="none" stroke="${link.stroke}" stroke-width="1.5" stroke-dasharray="6 3" stroke-dashoffset="${n2(route.offset)}"/>`,
    )
    if (route.head) {
      const [hx, hy] = points[points.length - 1]!
      const dir = points[points.length - 2]![0] > hx ? -1 : 1
      out.push(
        `<polygon points="${n2(hx)},${n2(hy)} ${n2(hx - 6 * dir)},${n2(hy - 3.5)} ${n2(hx - 6 * dir)},${n2(hy + 3.5)}" fill="${link.stroke}"/>`,
      )
    }
  }
  return out.join('')
}

/**
 * The whole plan in one picture with the page grid over it, stretched to its
 * box: bars only. `size` gives the picture's width and height attributes.
 */
function overview_picture<T extends PrintTask>(plan: PrintPlan<T>, size = ''): string {
  const { grid } = plan
  const rows = plan.rows.length
  const out: string[] = [
    `<svg xmlns="http://www.w3.org/2000/svg"${size} viewBox="0 0 ${plan.days} ${rows}" preserveAspectRatio="none">`,
  ]
  for (const [r, task] of plan.rows.entries()) {
    const [s, e] = span_of(plan, task.start_date, task.end_date)
    const fill = task.is_milestone
      ? MILESTONE_COLOUR
      : task.is_summary
        ? SUMMARY_COLOUR
        : status_colour(task)
    out.push(`<rect x="${s}" y="${r + 0.15}" width="${e - s}" height="0.7" fill="${fill}"/>`)
  }
  for (const page of grid.pages) {
    out.push(
      `<rect x="${page.first_day}" y="${page.first_row}" width="${page.end_day - page.first_day}" height="${page.end_row - page.first_row}" fill="none" stroke="#64748b" stroke-dasharray="4 3" vector-effect="non-scaling-stroke"/>`,
    )
  }
  out.push('</svg>')
  return out.join('')
}

/** Where each page's number stands on the overview, as fractions of its width and height. */
function overview_numbers(plan: PrintPlan): { number: number; left: number; top: number }[] {
  return plan.grid.pages.map((page) => ({
    number: page.number,
    left: (page.first_day + page.end_day) / 2 / plan.days,
    top: (page.first_row + page.end_row) / 2 / plan.rows.length,
  }))
}

/** The overview with the page numbers over it: no text but those. */
function overview_drawing<T extends PrintTask>(plan: PrintPlan<T>): string {
  const numbers = overview_numbers(plan).map(
    ({ number, left, top }) =>
      `<span class="overview-number" style="left:${n2(left * 100)}%;top:${n2(top * 100)}%">${number}</span>`,
  )
  return `<div class="overview">${overview_picture(plan)}${numbers.join('')}</div>`
}

/** The legend's entries: each mark's kind (its class in the print document) and label. */
function legend_entries(): { mark: string; colour?: string; label: string }[] {
  return [
    ...Object.values(STATUS_TABLE).map((s) => ({
      mark: 'swatch',
      colour: s.colour,
      label: s.label,
    })),
    { mark: 'diamond', label: '里程碑' },
    { mark: 'swatch critical', label: '关键路径' },
    { mark: 'swatch ghost', label: '基线' },
    { mark: 'today', label: '今天' },
  ]
}

function legend(): string {
  const entries = legend_entries()
    .map(({ mark, colour, label }) => {
      const style = colour ? ` style="background:${colour}"` : ''
      return `<span><i class="${mark}"${style}></i>${label}</span>`
    })
    .join('')
  return `<div class="legend">${entries}</div>`
}

function sheet(title: string, subtitle: string, position: string, body: string, last: boolean) {
  return (
    `<section class="sheet${last ? ' last' : ''}"><header class="sheet-head"><h1>${title}</h1>` +
    `<span class="position">${position}</span></header>` +
    `<p class="subtitle">${subtitle}</p><div class="sheet-body">${body}</div>${legend()}</section>`
  )
}

/** A summary's bracket: a dark band over its span, its two ends turned down. */
function summary_shape(left: number, right: number, top: number, edge: string): string {
  const band = BAR_HEIGHT - 6
  const tip = top + BAR_HEIGHT
  return `<path d="M${n2(left)},${top} H${n2(right)} V${tip} L${n2(right - 6)},${top + band} H${n2(left + 6)} L${n2(left)},${tip} Z" fill="${SUMMARY_COLOUR}"${edge}/>`
}

/** Sheets of a plan's print document: the overview, where there is more than one page, then each page. */
export function sheet_count(plan: PrintPlan): number {
  const pages = plan.grid.pages.length
  return pages > 1 ? pages + 1 : pages
}

/**
 * The heading's chart mark, drawn: a colour emoji would reach a PDF as a
 * bitmap glyph in a font of its own, never a subset of an embedded font.
 */
const CHART_MARK_SHAPES =
  '<rect x="1" y="1" width="14" height="14" rx="2" fill="#f1f5f9" stroke="#94a3b8"/>' +
  '<rect x="3.5" y="8" width="2.5" height="5" fill="#3b82f6"/><rect x="7" y="4" width="2.5" height="9" fill="#ef4444"/><rect x="10.5" y="6" width="2.5" height="7" fill="#22c55e"/>'
const CHART_MARK = `<svg class="mark" viewBox="0 0 16 16" aria-label="📊">${CHART_MARK_SHAPES}</svg>`

const title_text = (ctx: PageContext<PrintTask>) =>
  `澜序智能 · ${escape_html(print_project_name(ctx.project_name))} · 甘特图`
const sheet_title = (ctx: PageContext<PrintTask>) => `${CHART_MARK}${title_text(ctx)}`

/** A sheet's own parts: its position in the grid and what its body shows. */
interface SheetPart {
  position: string
  /** A page of the grid, or the overview. */
  page: PageSlice | null
  last: boolean
}

function* sheet_parts(plan: PrintPlan): Generator<SheetPart> {
  const { grid } = plan
  if (grid.pages.length > 1) {
    const position = `总览 · ${grid.columns} × ${grid.rows} / 共 ${grid.pages.length} 页`
    yield { position, page: null, last: false }
  }
  for (const [i, page] of grid.pages.entries()) {
    yield { position: page_position(grid, page), page, last: i === grid.pages.length - 1 }
  }
}

/** The sheets of a plan's print document one by one, in print order. */
export function* paged_sheets<T extends PrintTask>(
  plan: PrintPlan<T>,
  ctx: PageContext<T>,
): Generator<string> {
  const title = sheet_title(ctx as PageContext<PrintTask>)
  const subtitle = `打印时间: ${escape_html(ctx.print_time)}`
  const links = ctx.arrows ? arrow_links(plan.rows) : []
  for (const { position, page, last } of sheet_parts(plan)) {
    const body = page ? page_drawing(plan, page, ctx, links) : overview_drawing(plan)
    yield sheet(title, subtitle, position, body, last)
  }
}

/** Lengths of a sheet in the print document, in CSS pixels (see its style rules). */
const HEAD_PX = 22
const SUBTITLE_PX = 16
const LEGEND_PX = 22

/**
 * The sheets one by one as whole-page SVG drawings, the sheet's top-left
 * corner at the page's margins: the same title, position, subtitle, body and
 * legend as the print document's sheets, laid out as its style rules lay
 * them out. The desktop app paints these into a PDF file.
 */
export function* sheet_drawings<T extends PrintTask>(
  plan: PrintPlan<T>,
  ctx: PageContext<T>,
): Generator<string> {
  const { width, height } = sheet_size(plan)
  const title = title_text(ctx as PageContext<PrintTask>)
  const subtitle = `打印时间: ${escape_html(ctx.print_time)}`
  const links = ctx.arrows ? arrow_links(plan.rows) : []
  const body_top = HEAD_PX + SUBTITLE_PX
  const body_height = height - body_top - LEGEND_PX
  for (const { position, page } of sheet_parts(plan)) {
    const title_room = width - text_width(position, 11) - 12
    const out = [
      `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" font-family="${PDF_FONT_STACK}" fill="#1e293b">`,
      `<defs><clipPath id="title"><rect x="0" y="0" width="${n2(title_room)}" height="${HEAD_PX}"/></clipPath></defs>`,
      `<g clip-path="url(#title)"><svg x="0" y="3" width="15" height="15" viewBox="0 0 16 16">${CHART_MARK_SHAPES}</svg>`,
      `<text x="20" y="16" font-size="14" font-weight="700">${title}</text></g>`,
      `<text x="${width}" y="16" font-size="11" fill="#475569" text-anchor="end">${position}</text>`,
      `<text x="0" y="${HEAD_PX + 12}" font-size="10" fill="#94a3b8">${subtitle}</text>`,
      `<svg x="0" y="${body_top}" width="${width}" height="${n2(body_height)}">`,
      page ? page_drawing(plan, page, ctx, links) : overview_sheet_body(plan, width, body_height),
      '</svg>',
      legend_drawing(height - LEGEND_PX + 4),
      '</svg>',
    ]
    yield out.join('')
  }
}

/** The overview at a size, its page numbers on light tags as the print document shows them. */
function overview_sheet_body<T extends PrintTask>(
  plan: PrintPlan<T>,
  width: number,
  height: number,
): string {
  const out = [
    `<rect x="0.5" y="0.5" width="${n2(width - 1)}" height="${n2(height - 1)}" fill="none" stroke="#e2e8f0"/>`,
    overview_picture(plan, ` width="${n2(width)}" height="${n2(height)}"`),
  ]
  for (const { number, left, top } of overview_numbers(plan)) {
    const x = left * width
    const y = top * height
    const w = text_width(String(number), 12) + 8
    out.push(
      `<rect x="${n2(x - w / 2)}" y="${n2(y - 8)}" width="${n2(w)}" height="16" rx="3" fill="#ffffffcc"/>`,
      `<text x="${n2(x)}" y="${n2(y + 4)}" font-size="12" font-weight="700" fill="#334155" text-anchor="middle">${number}</text>`,
    )
  }
  return out.join('')
}

/** The legend's line from its top: each mark, then its label, 14 pixels apart. */
function legend_drawing(top: number): string {
  const mid = top + 9
  const out = [`<g font-size="10" fill="#475569">`]
  let x = 0
  for (const { mark, colour, label } of legend_entries()) {
    let w = 18
    if (mark === 'swatch') {
      out.push(`<rect x="${x}" y="${mid - 4.5}" width="18" height="9" rx="2" fill="${colour}"/>`)
    } else if (mark === 'swatch critical') {
      out.push(
        `<rect x="${x + 0.75}" y="${mid - 3.75}" width="16.5" height="7.5" rx="2" fill="${CRITICAL_ROW}" stroke="${CRITICAL_EDGE}" stroke-width="1.5"/>`,
      )
    } else if (mark === 'swatch ghost') {
      out.push(
        `<rect x="${x + 0.5}" y="${mid - 4}" width="17" height="8" rx="2" fill="#94a3b8" fill-opacity="0.3" stroke="#94a3b8" stroke-dasharray="3 2"/>`,
      )
    } else if (mark === 'diamond') {
      w = 13
      const cx = x + 6.5
      out.push(
        `<polygon points="${cx},${mid - 6.5} ${cx + 6.5},${mid} ${cx},${mid + 6.5} ${cx - 6.5},${mid}" fill="${MILESTONE_COLOUR}"/>`,
      )
    } else {
      w = 2
      out.push(
        `<rect x="${x}" y="${mid - 6}" width="2" height="12" fill="${TODAY_COLOUR}" fill-opacity="0.6"/>`,
      )
    }
    x += w + 4
    out.push(`<text x="${x}" y="${mid + 3.5}">${label}</text>`)
    x += text_width(label, 10) + 14
  }
  out.push('</g>')
  return out.join('')
}

/** The print document around its sheets; it prints itself once loaded. */
export function paged_document<T extends PrintTask>(
  plan: PrintPlan<T>,
  ctx: PageContext<T>,
  sheets: readonly string[],
): string {
  const name = escape_html(print_project_name(ctx.project_name))
  const m = plan.setup.margins_mm
  const { width: sheet_w, height: sheet_h } = sheet_size(plan)
  return [
    '<!DOCTYPE html>',
    `<html><head><meta charset="utf-8"><title>甘特图打印 - ${name}</title>`,
    '<style>',
    `@page { size: ${page_size(plan)}; margin: ${MM(m.top)} ${MM(m.right)} ${MM(m.bottom)} ${MM(m.left)}; }`,
    '* { margin: 0; padding: 0; box-sizing: border-box; -webkit-print-color-adjust: exact; print-color-adjust: exact; }',
    // Without synthesis: a bold drawn from a font without one reaches a PDF as outlines in a font of its own.
    `body { font-family: ${PRINT_FONT_STACK}; color: #1e293b; font-synthesis: none; }`,
    `.sheet { width: ${sheet_w}px; height: ${sheet_h}px; overflow: hidden; display: flex; flex-direction: column; break-after: page; page-break-after: always; background: #fff; }`,
    '.sheet.last { break-after: auto; page-break-after: auto; }',
    `.sheet-head { display: flex; justify-content: space-between; align-items: baseline; height: ${HEAD_PX}px; }`,
    'h1 { font-size: 14px; font-weight: 700; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }',
    'h1 .mark { width: 15px; height: 15px; margin-right: 5px; vertical-align: -2px; }',
    '.position { font-size: 11px; color: #475569; white-space: nowrap; margin-left: 12px; }',
    `.subtitle { font-size: 10px; color: #94a3b8; height: ${SUBTITLE_PX}px; }`,
    '.sheet-body { flex: 1; min-height: 0; overflow: hidden; }',
    '.sheet-chart { display: block; }',
    `.legend { display: flex; flex-wrap: wrap; gap: 4px 14px; align-items: center; height: ${LEGEND_PX}px; overflow: hidden; font-size: 10px; color: #475569; padding-top: 4px; }`,
    '.legend span { display: inline-flex; align-items: center; gap: 4px; }',
    '.legend .swatch { display: inline-block; width: 18px; height: 9px; border-radius: 2px; }',
    `.legend .critical { background: ${CRITICAL_ROW}; border: 1.5px solid ${CRITICAL_EDGE}; }`,
    '.legend .ghost { background: rgba(148,163,184,0.3); border: 1px dashed #94a3b8; }',
    `.legend .diamond { display: inline-block; width: 9px; height: 9px; background: ${MILESTONE_COLOUR}; transform: rotate(45deg); }`,
    `.legend .today { display: inline-block; width: 2px; height: 12px; background: ${TODAY_COLOUR}; opacity: 0.6; }`,
    '.overview { position: relative; width: 100%; height: 100%; border: 1px solid #e2e8f0; }',
    '.overview svg { position: absolute; inset: 0; width: 100%; height: 100%; }',
    '.overview-number { position: absolute; transform: translate(-50%, -50%); font-size: 12px; font-weight: 700; color: #334155; background: #ffffffcc; padding: 0 4px; border-radius: 3px; }',
    '@media screen { body { background: #e2e8f0; padding: 12px; } .sheet { margin: 0 auto 12px; box-shadow: 0 1px 4px #0003; } }',
    '</style></head><body>',
    ...sheets,
    '<script>',
    '  window.onload = function() {',
    '    setTimeout(function() { window.print(); }, 500);',
    '  };',
    '</script>',
    '</body></html>',
  ].join('\n')
}

/** The print document of a plan, for the print dialog. */
export function build_paged_document<T extends PrintTask>(
  plan: PrintPlan<T>,
  ctx: PageContext<T>,
): string {
  return paged_document(plan, ctx, [...paged_sheets(plan, ctx)])
}

/** A sheet a little smaller than the printable area, so rounding never spills onto another page. */
function sheet_size(plan: PrintPlan): { width: number; height: number } {
  const area = printable_area(plan.setup)
  return { width: Math.floor(area.width) - 1, height: Math.floor(area.height) - 2 }
}

/** The @page size: the paper turned to the orientation. */
function page_size(plan: PrintPlan): string {
  const [short, long] = PAPER_MM[plan.setup.paper]
  return plan.setup.orientation === 'portrait'
    ? `${MM(short)} ${MM(long)}`
    : `${MM(long)} ${MM(short)}`
}
