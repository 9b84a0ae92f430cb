// The copy of the chart that goes into the print document. The print
// document's own style rules lay rows out 28 px apart with 18 px bars 4 px
// below each row's top, while the copied elements carry the screen's inline
// placement (50 px rows, bars centred 17 px down). The copy is therefore
// brought to the printed geometry: the header band keeps its 36 px, rows are
// exactly one printed pitch high, baseline ghosts sit under the printed bars,
// the arrows are redrawn through the printed bar centres, and the today line,
// the arrow overlay and milestone bars get the looks that on screen come from
// the chart's own style sheet, which the print document does not have.
//
// The whole timeline is wider than most paper: the copy is zoomed to the
// page's width, whatever paper and orientation the print dialog is set to.

import { BAR_CENTRE, ROW_HEIGHT } from '../rows'
import { full_copy } from './full_parts'

export const PRINT_HEADER_HEIGHT = 36
export const PRINT_ROW_HEIGHT = 28
const PRINT_BAR_TOP = 4
const PRINT_BAR_HEIGHT = 18
export const PRINT_BAR_CENTRE = PRINT_BAR_TOP + PRINT_BAR_HEIGHT / 2
/** The ghost overlaps the bar's lowest 3 px, as on screen. */
export const PRINT_GHOST_TOP = PRINT_BAR_TOP + PRINT_BAR_HEIGHT - 3
/** Room the overlay keeps below the last row (as on screen). */
const OVERLAY_EXTRA = 20
const TODAY_LINE_COLOUR = '#ef444459'
const MILESTONE_FILL = '#f59e0b'
const MILESTONE_BORDER = '2px solid #d97706'

/**
 * Overlay y of the screen layout mapped onto the printed rows: every bar
 * centre lands on the printed bar centre of the same row, and everything in
 * between is scaled with the row pitch.
 */
export function print_y(y: number): number {
  const scaled = ((y - BAR_CENTRE) * PRINT_ROW_HEIGHT) / ROW_HEIGHT + PRINT_BAR_CENTRE
  return Math.round(scaled * 100) / 100
}

/**
 * An arrow path ("M x y L x y …", absolute commands with x, y pairs) with its
 * y coordinates moved onto the printed rows; x coordinates are unchanged.
 */
export function print_arrow_path(d: string): string {
  const tokens = d.trim().split(/[\s,]+/)
  const out: string[] = []
  let coord = 0
  for (const token of tokens) {
    if (/^[A-Za-z]$/.test(token)) {
      out.push(token)
      coord = 0
      continue
    }
    const value = Number(token)
    if (coord % 2 === 1 && Number.isFinite(value)) out.push(String(print_y(value)))
    else out.push(token)
    coord++
  }
  return out.join(' ')
}

/** Height of the printed rows. */
export const print_rows_height = (rows: number): number => rows * PRINT_ROW_HEIGHT

/**
 * A deep copy of the chart container in its current state, every row and
 * arrow included (see full_parts), laid out in full
 * (overflow visible, static positioning) and brought to the printed geometry.
 * The live chart is not touched.
 */
export function print_copy(container: HTMLElement): HTMLElement {
  const copy = full_copy(container)
  copy.style.overflow = 'visible'
  copy.style.position = 'static'

  const rows = copy.querySelectorAll<HTMLElement>('.gantt-row')
  const rows_height = print_rows_height(rows.length)

  for (const header of copy.querySelectorAll<HTMLElement>('.gantt-header')) {
    header.style.height = `${PRINT_HEADER_HEIGHT}px`
  }
  for (const row of rows) {
    row.style.height = `${PRINT_ROW_HEIGHT}px`
    row.style.minHeight = ''
  }
  for (const ghost of copy.querySelectorAll<HTMLElement>('.gantt-bar-baseline')) {
    ghost.style.top = `${PRINT_GHOST_TOP}px`
  }
  for (const line of copy.querySelectorAll<HTMLElement>('.today-line')) {
    Object.assign(line.style, {
      position: 'absolute',
      top: `${PRINT_HEADER_HEIGHT}px`,
      width: '2px',
      height: `${rows_height}px`,
      background: TODAY_LINE_COLOUR,
      zIndex: '4',
      pointerEvents: 'none',
    })
  }
  // Text beside a short bar: placed like the printed bars, and dark, where the
  // print document's rules would make it white.
  for (const side of copy.querySelectorAll<HTMLElement>('.bar-side-label')) {
    Object.assign(side.style, {
      position: 'absolute',
      top: `${PRINT_BAR_TOP}px`,
      height: `${PRINT_BAR_HEIGHT}px`,
      display: 'flex',
      alignItems: 'center',
      overflow: 'hidden',
      whiteSpace: 'nowrap',
    })
    for (const text of side.querySelectorAll<HTMLElement>('.bar-label, .bar-pct')) {
      text.style.setProperty(
        'color',
        text.classList.contains('bar-pct') ? '#64748b' : '#334155',
        'important',
      )
    }
    for (const marker of side.querySelectorAll<HTMLElement>('.milestone-marker')) {
      marker.style.color = MILESTONE_FILL
    }
  }
  for (const bar of copy.querySelectorAll<HTMLElement>('.gantt-bar-milestone')) {
    if (!bar.style.backgroundColor && !bar.style.background) {
      bar.style.backgroundColor = MILESTONE_FILL
      bar.style.border = MILESTONE_BORDER
    }
  }
  for (const svg of copy.querySelectorAll<SVGSVGElement>('svg.dependency-svg')) {
    const height = rows_height + OVERLAY_EXTRA
    svg.removeAttribute('viewBox')
    svg.setAttribute('height', String(height))
    Object.assign(svg.style, {
      position: 'absolute',
      left: '0px',
      top: `${PRINT_HEADER_HEIGHT}px`,
      height: `${height}px`,
      overflow: 'hidden',
      zIndex: '5',
      pointerEvents: 'none',
    })
    for (const path of svg.querySelectorAll<SVGPathElement>('path.dep-arrow')) {
      const d = path.getAttribute('d')
      if (d) path.setAttribute('d', print_arrow_path(d))
      Object.assign(path.style, { fill: 'none', strokeWidth: '2', strokeDasharray: '6 3' })
    }
  }
  return copy
}

/** Width of the copy's timeline in pixels, or null where it has none (empty chart). */
function timeline_width(copy: HTMLElement): number | null {
  const content = copy.querySelector<HTMLElement>('.gantt-content')
  const width = content ? Number.parseFloat(content.style.width) : NaN
  return Number.isFinite(width) && width > 0 ? width : null
}

export const PRINT_FIT_CLASS = 'print-fit'
/** Each narrower page width shrinks the chart by at most this step… */
const FIT_STEP = 0.97
/** …down to pages this narrow. */
const FIT_MIN_PAGE = 160

/**
 * Print rules that zoom a chart `width` pixels wide down to the page's width
 * where it is wider: one rule per band of page widths, each zooming to the
 * band's lower edge, so the chart fills about 97 % of the page and never
 * runs past it. The page's width is only known to the print dialog (paper,
 * orientation, margins), and a media query is what sees it.
 */
export function fit_rules(width: number): string[] {
  const rules: string[] = []
  for (let band = Math.ceil(width); band > FIT_MIN_PAGE;) {
    const next = Math.floor(band * FIT_STEP)
    const zoom = Math.floor((next / width) * 10000) / 10000
    rules.push(`@media print and (max-width: ${band}px) { .${PRINT_FIT_CLASS} { zoom: ${zoom}; } }`)
    band = next
  }
  return rules
}

/**
 * The markup of a print copy that prints the whole timeline within the page's
 * width: the copy, zoomed by the rules above (a zoom lays out text, bars and
 * arrows alike, and text stays text). A copy without a timeline is returned as
 * it is.
 */
export function fit_to_page_width(copy: HTMLElement): string {
  const width = timeline_width(copy)
  if (width === null) return copy.outerHTML
  copy.classList.add(PRINT_FIT_CLASS)
  copy.style.width = `${width}px`
  return `<style>${fit_rules(width).join('\n')}</style>${copy.outerHTML}`
}
