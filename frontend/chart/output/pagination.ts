// How a printed chart is cut into pages: a grid of pages across the timeline
// and down the rows. Every page repeats the timeline header and the chosen
// task columns at its left; the rest of its width holds whole days, the rest
// of its height whole rows. One scale applies to all of it, text included,
// and text never gets smaller than 6 pt: a setup that would need smaller says
// so and proposes the fewest pages across that keep it readable.
//
// Lengths are CSS pixels (96 per inch) unless named otherwise.

export type Paper = 'A4' | 'A3' | 'A2' | 'Letter' | 'Tabloid'
export type Orientation = 'portrait' | 'landscape'

/** Short and long side in millimetres. */
export const PAPER_MM: Readonly<Record<Paper, readonly [number, number]>> = {
  A4: [210, 297],
  A3: [297, 420],
  A2: [420, 594],
  Letter: [215.9, 279.4],
  Tabloid: [279.4, 431.8],
}

export const MIN_TEXT_PT = 6
const PX_PER_MM = 96 / 25.4
const PT_PER_PX = 72 / 96

export interface Margins {
  top: number
  right: number
  bottom: number
  left: number
}

export type Scaling =
  /** Shrunk so the timeline takes at most this many pages across (never enlarged). */
  | { fit_pages_wide: number }
  /** A fixed day width on paper. */
  | { px_per_day: number }

export interface PageSetup {
  paper: Paper
  orientation: Orientation
  /** In millimetres. */
  margins_mm: Margins
  scaling: Scaling
}

/** The chart as laid out at its own size (scale 1). */
export interface ChartLayout {
  rows: number
  days: number
  day_px: number
  row_px: number
  header_px: number
  /** Width of the task columns repeated at every page's left. */
  columns_px: number
  /** The smallest text drawn, in pixels at scale 1. */
  smallest_text_px: number
  /** Height kept on every page for its title, legend and position (not scaled). */
  furniture_px: number
}

export interface PageSlice {
  /** 1-based, across then down. */
  number: number
  row: number
  column: number
  /** Days [first_day, end_day) and rows [first_row, end_row) on this page. */
  first_day: number
  end_day: number
  first_row: number
  end_row: number
}

export interface PageGrid {
  scale: number
  columns: number
  rows: number
  days_per_page: number
  rows_per_page: number
  /** On every page, at the scale: the timeline header on top, the task columns at the left. */
  repeated: { header_px: number; columns_px: number }
  pages: PageSlice[]
  /** The smallest text on paper, in points. */
  text_pt: number
  text_ok: boolean
  /** Fewest pages across that keep text at 6 pt or more, where text is too small; null if none can. */
  proposed_pages_wide: number | null
}

/** Printable width and height of a page in pixels. */
export function printable_area(setup: PageSetup): { width: number; height: number } {
  const [short, long] = PAPER_MM[setup.paper]
  const [w, h] = setup.orientation === 'portrait' ? [short, long] : [long, short]
  const m = setup.margins_mm
  const width = (w - m.left - m.right) * PX_PER_MM
  const height = (h - m.top - m.bottom) * PX_PER_MM
  if (width <= 0 || height <= 0) throw new RangeError('页边距超过纸张大小')
  return { width, height }
}

const text_pt = (layout: ChartLayout, scale: number) => layout.smallest_text_px * scale * PT_PER_PX

/** Days that fit beside the columns on one page width at a scale. */
function days_fitting(layout: ChartLayout, width: number, scale: number): number {
  return Math.floor((width / scale - layout.columns_px) / layout.day_px + 1e-9)
}

export function paginate(layout: ChartLayout, setup: PageSetup): PageGrid {
  const area = printable_area(setup)
  const days = Math.max(1, layout.days)

  let scale: number
  let days_per_page: number
  if ('fit_pages_wide' in setup.scaling) {
    const wide = Math.max(1, Math.floor(setup.scaling.fit_pages_wide))
    days_per_page = Math.ceil(days / wide)
    scale = Math.min(1, area.width / (layout.columns_px + days_per_page * layout.day_px))
    days_per_page = Math.max(days_per_page, days_fitting(layout, area.width, scale))
  } else {
    scale = setup.scaling.px_per_day / layout.day_px
    days_per_page = days_fitting(layout, area.width, scale)
  }
  if (days_per_page < 1) throw new RangeError('任务列太宽，页面放不下一天')

  const rows_per_page = Math.floor(
    (area.height - layout.furniture_px - layout.header_px * scale) / (layout.row_px * scale) + 1e-9,
  )
  if (rows_per_page < 1) throw new RangeError('页面太矮，放不下一行')

  const columns = Math.ceil(days / days_per_page)
  const page_rows = Math.max(1, Math.ceil(layout.rows / rows_per_page))
  const pages: PageSlice[] = []
  for (let row = 0; row < page_rows; row++) {
    for (let column = 0; column < columns; column++) {
      pages.push({
        number: pages.length + 1,
        row,
        column,
        first_day: column * days_per_page,
        end_day: Math.min(days, (column + 1) * days_per_page),
        first_row: row * rows_per_page,
        end_row: Math.min(layout.rows, (row + 1) * rows_per_page),
      })
    }
  }

  const pt = text_pt(layout, scale)
  const text_ok = pt >= MIN_TEXT_PT - 1e-9
  return {
    scale,
    columns,
    rows: page_rows,
    days_per_page,
    rows_per_page,
    repeated: { header_px: layout.header_px * scale, columns_px: layout.columns_px * scale },
    pages,
    text_pt: pt,
    text_ok,
    proposed_pages_wide: text_ok ? null : readable_pages_wide(layout, area.width, days),
  }
}

/** Fewest pages across at which the smallest text is 6 pt, or null where no count does. */
function readable_pages_wide(layout: ChartLayout, width: number, days: number): number | null {
  const min_scale = MIN_TEXT_PT / PT_PER_PX / layout.smallest_text_px
  if (min_scale > 1) return null
  const per_page = days_fitting(layout, width, min_scale)
  return per_page < 1 ? null : Math.ceil(days / per_page)
}

/** The pages a bar appears on: its row's page row, every page column its days touch. */
export function pages_of_bar(
  grid: PageGrid,
  bar: { row: number; first_day: number; last_day: number },
): PageSlice[] {
  const page_row = Math.floor(bar.row / grid.rows_per_page)
  const first = Math.floor(bar.first_day / grid.days_per_page)
  const last = Math.floor(bar.last_day / grid.days_per_page)
  return grid.pages.filter((p) => p.row === page_row && p.column >= first && p.column <= last)
}
