// The task table's columns and what is remembered of them on this machine,
// per project: which view the task panel shows, the table's width beside the
// chart, each column's width and which columns are hidden. Pure; the stored
// text is read defensively, so a damaged entry falls back to the defaults.

export type TaskView = 'card' | 'table'

export type ColumnKey =
  'index' | 'name' | 'start' | 'end' | 'duration' | 'progress' | 'assignee' | 'predecessors'

export interface Column {
  key: ColumnKey
  label: string
  /** Width in px when nothing is remembered. */
  width: number
  min: number
  /** The name column always stays. */
  hideable: boolean
  /** Whether the cell edits in place. */
  editable: boolean
  align: 'left' | 'right' | 'center'
}

const column = (
  key: ColumnKey,
  label: string,
  width: number,
  min: number,
  more: Partial<Pick<Column, 'hideable' | 'editable' | 'align'>> = {},
): Column => ({
  key,
  label,
  width,
  min,
  hideable: more.hideable ?? true,
  editable: more.editable ?? true,
  align: more.align ?? 'left',
})

export const COLUMNS: readonly Column[] = [
  column('index', '序号', 62, 48, { editable: false }),
  column('name', '任务名称', 144, 80, { hideable: false }),
  column('start', '开始', 86, 80),
  column('end', '结束', 86, 80),
  column('duration', '工期', 50, 44, { editable: false, align: 'right' }),
  column('progress', '进度', 50, 44, { align: 'right' }),
  column('assignee', '负责人', 66, 48),
  column('predecessors', '前置任务', 66, 52),
]

/** A summary's cells that follow its subtree, kept by the service, never typed. */
export const ROLLED_UP: readonly ColumnKey[] = ['start', 'end', 'duration', 'progress']

/**
 * Height of the task panel's header. Beside the table the chart is moved down
 * by as much, so the table's header lines up with the chart's date header.
 */
export const PANEL_HEADER_HEIGHT = 36

export const MAX_COLUMN_WIDTH = 600
/** The table's width beside the chart: default and bounds. */
export const PANE_WIDTH = 612
export const PANE_MIN = 240
export const PANE_MAX = 1600

export interface GridSettings {
  pane_width: number
  widths: Record<ColumnKey, number>
  hidden: ColumnKey[]
}

export function default_grid_settings(): GridSettings {
  return {
    pane_width: PANE_WIDTH,
    widths: Object.fromEntries(COLUMNS.map((c) => [c.key, c.width])) as Record<ColumnKey, number>,
    hidden: [],
  }
}

const clamp = (value: number, low: number, high: number) =>
  Math.round(Math.min(high, Math.max(low, value)))

/** A column's width within its bounds. */
export function column_width(key: ColumnKey, width: number): number {
  return clamp(width, COLUMNS.find((c) => c.key === key)!.min, MAX_COLUMN_WIDTH)
}

export function pane_width(width: number): number {
  return clamp(width, PANE_MIN, PANE_MAX)
}

/** Settings from their stored text: every part that does not read keeps its default. */
export function parse_grid_settings(text: string | null | undefined): GridSettings {
  const settings = default_grid_settings()
  let stored: unknown
  try {
    stored = text ? JSON.parse(text) : null
  } catch {
    return settings
  }
  if (typeof stored !== 'object' || stored === null) return settings
  const { pane_width: pane, widths, hidden } = stored as Record<string, unknown>
  if (typeof pane === 'number' && Number.isFinite(pane)) settings.pane_width = pane_width(pane)
  if (typeof widths === 'object' && widths !== null) {
    for (const c of COLUMNS) {
      const w = (widths as Record<string, unknown>)[c.key]
      if (typeof w === 'number' && Number.isFinite(w))
        settings.widths[c.key] = column_width(c.key, w)
    }
  }
  if (Array.isArray(hidden)) {
    settings.hidden = COLUMNS.filter((c) => c.hideable && hidden.includes(c.key)).map((c) => c.key)
  }
  return settings
}

/** A column as laid out: its width and where it starts. */
export interface PlacedColumn extends Column {
  left: number
  width: number
}

/** The shown columns, left to right, and the width they take together. */
export function layout_columns(settings: GridSettings): { columns: PlacedColumn[]; width: number } {
  const columns: PlacedColumn[] = []
  let left = 0
  for (const c of COLUMNS) {
    if (settings.hidden.includes(c.key)) continue
    const width = settings.widths[c.key]
    columns.push({ ...c, left, width })
    left += width
  }
  return { columns, width: left }
}

/** Shows or hides a column; the name column stays. */
export function toggle_column(settings: GridSettings, key: ColumnKey): GridSettings {
  if (!COLUMNS.find((c) => c.key === key)!.hideable) return settings
  const hidden = settings.hidden.includes(key)
    ? settings.hidden.filter((k) => k !== key)
    : [...settings.hidden, key]
  return { ...settings, hidden: COLUMNS.filter((c) => hidden.includes(c.key)).map((c) => c.key) }
}

// ------------------------------------------------------------ storage

export const task_view_key = (project_id: string) => `gantt_task_view_${project_id}`
export const grid_settings_key = (project_id: string) => `gantt_task_grid_${project_id}`

/** The remembered view; the cards unless the table was chosen. */
export function read_task_view(storage: Pick<Storage, 'getItem'>, project_id: string): TaskView {
  try {
    return storage.getItem(task_view_key(project_id)) === 'table' ? 'table' : 'card'
  } catch {
    return 'card'
  }
}

export function write_task_view(
  storage: Pick<Storage, 'setItem' | 'removeItem'>,
  project_id: string,
  view: TaskView,
): void {
  try {
    if (view === 'table') storage.setItem(task_view_key(project_id), 'table')
    else storage.removeItem(task_view_key(project_id))
  } catch {
    // A store that refuses writes only costs the memory of the choice.
  }
}

export function read_grid_settings(
  storage: Pick<Storage, 'getItem'>,
  project_id: string,
): GridSettings {
  try {
    return parse_grid_settings(storage.getItem(grid_settings_key(project_id)))
  } catch {
    return default_grid_settings()
  }
}

export function write_grid_settings(
  storage: Pick<Storage, 'setItem'>,
  project_id: string,
  settings: GridSettings,
): void {
  try {
    storage.setItem(grid_settings_key(project_id), JSON.stringify(settings))
  } catch {
    // As above: the table keeps working with what it has.
  }
}
