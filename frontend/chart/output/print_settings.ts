// What the page-setup dialog asks before printing, its defaults, and how the
// choice is remembered per project on this machine. A stored setup is read
// field by field: whatever is missing or unusable takes its default, so an
// older or damaged entry never stops printing.

import { PAPER_MM, type Margins, type Orientation, type Paper } from './pagination'

export type RangeChoice = 'all' | 'dates' | 'visible'
/** A time scale of the printout, or the one the chart shows ("screen"). */
export type ScaleChoice = 'screen' | 'day' | 'week' | 'month'
export type RowsChoice = 'all' | 'filtered' | 'selected'
/** Task columns that may be repeated beside the name. */
export type ExtraColumn = 'dates' | 'duration' | 'assignee' | 'progress'
export type ScalingChoice = 'fit' | 'fixed'

export interface PrintSettings {
  paper: Paper
  orientation: Orientation
  margins_mm: Margins
  range: RangeChoice
  /** `YYYY-MM-DD`, used with range "dates". */
  from: string
  to: string
  time_scale: ScaleChoice
  rows: RowsChoice
  columns: ExtraColumn[]
  scaling: ScalingChoice
  /** Pages across the timeline may take, with scaling "fit". */
  pages_wide: number
  /** Size on paper against the chart's own size, with scaling "fixed". */
  percent: number
}

export const PAPERS = Object.keys(PAPER_MM) as Paper[]
export const EXTRA_COLUMNS: readonly ExtraColumn[] = ['dates', 'duration', 'assignee', 'progress']
export const PAGES_WIDE_MAX = 50
export const PERCENT_MIN = 10
export const PERCENT_MAX = 400
export const MARGIN_MAX_MM = 100

export function default_print_settings(): PrintSettings {
  return {
    paper: 'A4',
    orientation: 'landscape',
    margins_mm: { top: 10, right: 10, bottom: 10, left: 10 },
    range: 'all',
    from: '',
    to: '',
    time_scale: 'screen',
    rows: 'filtered',
    columns: [],
    scaling: 'fit',
    pages_wide: 1,
    percent: 100,
  }
}

export const print_settings_key = (project_id: string): string => `gantt_print_setup_${project_id}`

const DAY_PATTERN = /^\d{4}-\d{2}-\d{2}$/

function one_of<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return typeof value === 'string' && (allowed as readonly string[]).includes(value)
    ? (value as T)
    : fallback
}

function number_in(value: unknown, min: number, max: number, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) && value >= min && value <= max
    ? value
    : fallback
}

/** A setup from stored (or any) data: every usable field kept, the rest defaulted. */
export function normalise_print_settings(raw: unknown): PrintSettings {
  const d = default_print_settings()
  if (typeof raw !== 'object' || raw === null) return d
  const r = raw as Record<string, unknown>
  const m = (
    typeof r.margins_mm === 'object' && r.margins_mm !== null ? r.margins_mm : {}
  ) as Record<string, unknown>
  const day = (v: unknown) => (typeof v === 'string' && DAY_PATTERN.test(v) ? v : '')
  const columns = Array.isArray(r.columns)
    ? EXTRA_COLUMNS.filter((c) => (r.columns as unknown[]).includes(c))
    : d.columns
  return {
    paper: one_of(r.paper, PAPERS, d.paper),
    orientation: one_of(r.orientation, ['portrait', 'landscape'] as const, d.orientation),
    margins_mm: {
      top: number_in(m.top, 0, MARGIN_MAX_MM, d.margins_mm.top),
      right: number_in(m.right, 0, MARGIN_MAX_MM, d.margins_mm.right),
      bottom: number_in(m.bottom, 0, MARGIN_MAX_MM, d.margins_mm.bottom),
      left: number_in(m.left, 0, MARGIN_MAX_MM, d.margins_mm.left),
    },
    range: one_of(r.range, ['all', 'dates', 'visible'] as const, d.range),
    from: day(r.from),
    to: day(r.to),
    time_scale: one_of(r.time_scale, ['screen', 'day', 'week', 'month'] as const, d.time_scale),
    rows: one_of(r.rows, ['all', 'filtered', 'selected'] as const, d.rows),
    columns,
    scaling: one_of(r.scaling, ['fit', 'fixed'] as const, d.scaling),
    pages_wide: Math.floor(number_in(r.pages_wide, 1, PAGES_WIDE_MAX, d.pages_wide)),
    percent: number_in(r.percent, PERCENT_MIN, PERCENT_MAX, d.percent),
  }
}

/** The project's remembered setup, or the defaults; storage failures count as nothing stored. */
export function read_print_settings(
  storage: Pick<Storage, 'getItem'>,
  project_id: string,
): PrintSettings {
  try {
    const text = storage.getItem(print_settings_key(project_id))
    return normalise_print_settings(text ? JSON.parse(text) : null)
  } catch {
    return default_print_settings()
  }
}

export function write_print_settings(
  storage: Pick<Storage, 'setItem'>,
  project_id: string,
  settings: PrintSettings,
): void {
  try {
    storage.setItem(print_settings_key(project_id), JSON.stringify(settings))
  } catch {
    // A full or unavailable storage only loses the remembered setup.
  }
}
