// What the chart reads from the page that shows it. The page provides one
// view under CHART_VIEW_KEY; the chart writes only its view settings (scale,
// zoom), its container, the preview of a drag and, on release, the dragged
// task's dates, which it tells the page of through `dates_written`. It never
// saves: a released drag is reported through GanttChart's `reschedule` event,
// and the page decides what becomes of it.

import type { WorkingCalendar } from '@calendar/working_calendar'
import { inject, type InjectionKey } from 'vue'
import type { Task } from '@frame/api/types'
import type { UrgencyClass } from '@tasks/urgency'
import type { FoldedLinks } from './arrows'
import type { Dates } from './drag'
import type { GhostEntry } from './GanttRowBlock.vue'
import type { TimeScale } from './scale'

/** The dates a task is shown with while its bar is dragged. */
export interface DragPreview extends Dates {
  id: number
}

/** A task's dates as drawn now: the preview's while it is dragged. */
export function shown_dates(task: Dates & { id: number }, preview: DragPreview | null): Dates {
  return preview !== null && preview.id === task.id ? preview : task
}

/** What the user asked the chart to show. */
export type ChartAsk =
  | { kind: 'today' }
  /** Zoom and scroll so these rows (all of them when none is shown) fit the view. */
  | { kind: 'fit'; ids: readonly number[] }
  /** Scroll the task's bar into view once its row is drawn. */
  | { kind: 'reveal'; id: number }

/** A request to the chart; `seq` tells two equal asks apart. */
export type ChartRequest = ChartAsk & { seq: number }

let asked = 0
export function chart_request(ask: ChartAsk): ChartRequest {
  return { ...ask, seq: ++asked }
}

export interface ChartView {
  /** The shown tasks, one row each, in order. */
  readonly filtered_tasks: Task[]
  readonly critical_path_ids: readonly number[]
  readonly show_dependencies: boolean
  /** Links of tasks hidden in folded summaries, drawn at the summaries' rows. */
  readonly folded_links?: FoldedLinks | null
  /** Name of the compared baseline, for the ghosts' titles. */
  readonly compare_baseline_name: string
  /** The compared baseline's dates of a task while ghosts are shown. */
  baseline_entry_for(task: Task): GhostEntry | undefined
  /** Whether a link is drawn red: its manual successor is placed against it. */
  link_violated?(predecessor_id: number, successor_id: number): boolean
  /** A task's total float in working days while the project schedules automatically. */
  total_float?(id: number): number | undefined
  /** A task's urgency class, where the page has its own rule (a summary's: its leaves'). */
  urgency_class?(task: Task): UrgencyClass
  /** A summary's number of child tasks, for its hover card. */
  child_count?(id: number): number
  /** The hover card's "前置" text of a task's predecessors. */
  predecessor_text(ids: readonly number[] | null | undefined): string
  /** The project's working calendar: its days off are shaded. */
  readonly calendar: WorkingCalendar
  time_scale: TimeScale
  zoom_factor: number
  /**
   * The task being dragged and its previewed dates; the list's row and the
   * chart's bar and arrows show these, nothing else follows until the drop.
   */
  drag_preview: DragPreview | null
  /**
   * A record whose dates a released drag wrote in place. The page keeps its
   * records plain, so it follows the change only once told.
   */
  dates_written?(task: Task): void
  /** The ticked tasks, which "适合窗口" fits when any of them is shown. */
  readonly selected_task_ids: number[]
  /** The row the keyboard works on, marked in the list and the chart. */
  readonly current_task_id: number | null
  /** Whether the plain wheel scrolls the chart (Ctrl+wheel zooms then). */
  readonly wheel_scrolls?: boolean
  /** The latest request to the chart; it empties it once carried out. */
  chart_request: ChartRequest | null
  /** The chart's scrolling container while it is drawn, for the output. */
  ganttRef: HTMLElement | null
}

export const CHART_VIEW_KEY: InjectionKey<ChartView> = Symbol('chart view')

export function use_chart_view(): ChartView {
  const view = inject(CHART_VIEW_KEY)
  if (!view) throw new Error('the chart needs a view provided by the page that shows it')
  return view
}
