// From a page setup and the workspace's tasks to what a paged printout holds:
// its rows, the days it spans, the task columns at its left, the day width
// and the page grid. The dialog previews this; the print document draws it.

import { parse_day } from '@calendar/days'
import {
  BASE_COLUMN_WIDTH,
  chart_range,
  column_width,
  day_width,
  make_timeline,
  type TimeScale,
} from '../scale'
import { paginate, type ChartLayout, type PageGrid, type PageSetup } from './pagination'
import type { ExtraColumn, PrintSettings } from './print_settings'

/** What the plan reads of a task. */
export interface PlanTask {
  id: number
  name: string
  start_date: string
  end_date: string
  progress: number
  assignee_name?: string | null
}

export interface PlanInput<T extends PlanTask = PlanTask> {
  /** Every task of the project, in list order. */
  all: readonly T[]
  /** The tasks the filters show, in order. */
  filtered: readonly T[]
  selected_ids: readonly number[]
  /** The chart's scale and zoom on screen. */
  screen_scale: TimeScale
  screen_zoom: number
  /** Day numbers [first, last] of the timeline in the chart's view, if it is drawn. */
  visible_days: readonly [number, number] | null
}

export const PRINT_ROW_PX = 28
export const PRINT_HEADER_PX = 36
/** Every text of the scaled part (cells, header, bar labels) is this size at scale 1. */
export const PRINT_TEXT_PX = 10
/** Title line, subtitle and legend of every page, at full size. */
export const PRINT_FURNITURE_PX = 64

export interface PrintColumn {
  key: 'name' | 'start' | 'end' | 'duration' | 'assignee' | 'progress'
  label: string
  width: number
}

const NAME_COLUMN: PrintColumn = { key: 'name', label: '任务名称', width: 180 }
const EXTRA: Readonly<Record<ExtraColumn, PrintColumn[]>> = {
  dates: [
    { key: 'start', label: '开始', width: 72 },
    { key: 'end', label: '结束', width: 72 },
  ],
  duration: [{ key: 'duration', label: '工期', width: 44 }],
  assignee: [{ key: 'assignee', label: '负责人', width: 72 }],
  progress: [{ key: 'progress', label: '进度', width: 44 }],
}

export function print_columns(extra: readonly ExtraColumn[]): PrintColumn[] {
  const chosen = new Set(extra)
  return [
    NAME_COLUMN,
    ...(['dates', 'duration', 'assignee', 'progress'] as const)
      .filter((c) => chosen.has(c))
      .flatMap((c) => EXTRA[c]),
  ]
}

/** A cell's text. */
export function cell_text(task: PlanTask, key: PrintColumn['key']): string {
  switch (key) {
    case 'name':
      return task.name
    case 'start':
      return task.start_date
    case 'end':
      return task.end_date
    case 'duration': {
      const days = parse_day(task.end_date) - parse_day(task.start_date) + 1
      return Number.isFinite(days) && days > 0 ? `${days}天` : ''
    }
    case 'assignee':
      return task.assignee_name ?? ''
    case 'progress':
      return `${task.progress}%`
  }
}

export interface PrintPlan<T extends PlanTask = PlanTask> {
  rows: T[]
  /** Day number of the first printed day; `days` days follow. */
  first_day: number
  days: number
  /** The scale whose labels the header shows. */
  label_scale: TimeScale
  columns: PrintColumn[]
  layout: ChartLayout
  setup: PageSetup
  grid: PageGrid
}

/** Width of one day for a scale choice: the scale's own at zoom 1, or the screen's. */
function day_px(settings: PrintSettings, input: PlanInput): { px: number; scale: TimeScale } {
  if (settings.time_scale !== 'screen') {
    return { px: BASE_COLUMN_WIDTH[settings.time_scale], scale: settings.time_scale }
  }
  const width = column_width(input.screen_scale, input.screen_zoom)
  const tl = make_timeline(input.screen_scale, width, { origin: 0, last_day: 0 })
  return { px: day_width(tl), scale: input.screen_scale }
}

function chosen_rows<T extends PlanTask>(settings: PrintSettings, input: PlanInput<T>): T[] {
  if (settings.rows === 'all') return [...input.all]
  if (settings.rows === 'filtered') return [...input.filtered]
  const ids = new Set(input.selected_ids)
  return input.filtered.filter((t) => ids.has(t.id))
}

/** Days [first, last] the printout spans. */
function chosen_days(
  settings: PrintSettings,
  input: PlanInput,
  rows: readonly PlanTask[],
): [number, number] {
  if (settings.range === 'visible') {
    if (!input.visible_days) throw new RangeError('甘特图未加载')
    return [input.visible_days[0], input.visible_days[1]]
  }
  if (settings.range === 'dates') {
    const from = parse_day(settings.from)
    const to = parse_day(settings.to)
    if (!Number.isFinite(from) || !Number.isFinite(to)) throw new RangeError('请选择起止日期')
    if (to < from) throw new RangeError('结束日期早于开始日期')
    return [from, to]
  }
  const range = chart_range(rows)
  if (!range) throw new RangeError('没有可打印的任务')
  return [range.origin, range.last_day]
}

/** Whether a task's days meet [first, last]; an inverted task counts as its start day. */
function meets(task: PlanTask, first: number, last: number): boolean {
  const start = parse_day(task.start_date)
  const end = Math.max(parse_day(task.end_date), start)
  return start <= last && end >= first
}

/**
 * The printout of a setup. Rows are the chosen ones whose dates meet the
 * printed days. Throws a RangeError with the user's message where nothing
 * can be printed.
 */
export function plan_print<T extends PlanTask>(
  settings: PrintSettings,
  input: PlanInput<T>,
): PrintPlan<T> {
  const chosen = chosen_rows(settings, input)
  if (chosen.length === 0) {
    throw new RangeError(settings.rows === 'selected' ? '没有选中的任务' : '没有可打印的任务')
  }
  const [first, last] = chosen_days(settings, input, chosen)
  const rows = settings.range === 'all' ? chosen : chosen.filter((t) => meets(t, first, last))
  if (rows.length === 0) throw new RangeError('所选日期范围内没有任务')

  const { px, scale } = day_px(settings, input)
  const columns = print_columns(settings.columns)
  const layout: ChartLayout = {
    rows: rows.length,
    days: last - first + 1,
    day_px: px,
    row_px: PRINT_ROW_PX,
    header_px: PRINT_HEADER_PX,
    columns_px: columns.reduce((sum, c) => sum + c.width, 0),
    smallest_text_px: PRINT_TEXT_PX,
    furniture_px: PRINT_FURNITURE_PX,
  }
  const setup: PageSetup = {
    paper: settings.paper,
    orientation: settings.orientation,
    margins_mm: settings.margins_mm,
    scaling:
      settings.scaling === 'fit'
        ? { fit_pages_wide: settings.pages_wide }
        : { px_per_day: (px * settings.percent) / 100 },
  }
  return {
    rows,
    first_day: first,
    days: layout.days,
    label_scale: scale,
    columns,
    layout,
    setup,
    grid: paginate(layout, setup),
  }
}

/** "共 2 × 3 页": pages across × down. */
export function grid_summary(grid: PageGrid): string {
  return `共 ${grid.columns} × ${grid.rows} 页`
}

/** "第 2 行 · 第 3 列 / 共 6 页". */
export function page_position(grid: PageGrid, page: { row: number; column: number }): string {
  return `第 ${page.row + 1} 行 · 第 ${page.column + 1} 列 / 共 ${grid.pages.length} 页`
}

/**
 * Day numbers [first, last] of the chart's timeline inside its view: the
 * chart's range with its scale and zoom, scrolled `scroll_left` pixels and
 * `view_width` wide. Null without a range.
 */
export function visible_days(
  range: { origin: number; last_day: number } | null,
  scale: TimeScale,
  zoom: number,
  scroll_left: number,
  view_width: number,
): [number, number] | null {
  if (!range) return null
  const px = day_width(make_timeline(scale, column_width(scale, zoom), range))
  const first = range.origin + Math.floor(Math.max(0, scroll_left) / px)
  const last = range.origin + Math.ceil((Math.max(0, scroll_left) + view_width) / px) - 1
  return [Math.min(first, range.last_day), Math.max(Math.min(last, range.last_day), first)]
}
