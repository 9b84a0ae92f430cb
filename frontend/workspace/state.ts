// One workspace per Tasks page: the open project's tasks, resources and
// baselines as last loaded, the user's filters, selection, clipboard, toggles
// and dialog flags, and the values derived from them. The page creates it with
// `create_workspace()` and provides it; every component below injects it with
// `use_workspace()`.
//
// The page also provides it as the chart's view (@chart/view). Fields the
// chart may write:
//   - `drag_preview` while a bar is dragged (only the dragged bar, its arrows
//     and its list row show it);
//   - when a drag is released, the dragged task's dates, through
//     `dates_written`, which puts a new record in the list (the list,
//     counters and critical path follow then, once);
//   - `time_scale`, `zoom_factor` (scale buttons, slider, wheel, "适合窗口";
//     the chart restores the stored zoom when it is first drawn);
//   - `chart_request` (emptied once carried out);
//   - `ganttRef` (its scrolling container), `exporting` (output dialog).
// A released drag is saved by the task actions, which reload the tasks when
// the save fails. All other fields belong to the workspace's own components.
//
// The loaded tasks are plain records, never reactive ones: a plan may hold
// 100,000 of them, and following each one's fields would cost more time and
// memory than the whole chart. A record is never changed in place; a change
// puts a new record (and so a new list) in `task_list`, and everything
// derived from the list follows that one change.

import type { PdfProgress } from '@chart/output/paged_pdf'
import { computed, inject, markRaw, reactive, shallowRef, toRefs, type InjectionKey } from 'vue'
import type { AxiosInstance } from 'axios'
import { api, attempt } from '@frame/api/client'
import * as baseline_requests from '@frame/api/baselines'
import * as calendar_requests from '@frame/api/calendar'
import * as resource_requests from '@frame/api/resources'
import * as scheduling_requests from '@frame/api/scheduling'
import * as task_requests from '@frame/api/tasks'
import * as history_requests from '@frame/api/history'
import { in_gesture, type GestureKind } from '@frame/api/gestures'
import type { Resource, Task, TaskLink } from '@frame/api/types'
import { notify_success } from '@frame/notify'
import type { TimeScale } from '@chart/scale'
import { chart_request, type ChartRequest, type DragPreview } from '@chart/view'
import { stored_project_id } from '@frame/session'
import {
  compare_after_reload,
  compare_name,
  decode_baselines,
  ghost_entry,
  snapshot_map,
  type SnapshotEntry,
  type WorkspaceBaseline,
} from './baselines'
import { compute_critical_path } from './critical_path'
import { today_day } from '@calendar/days'
import { EVERY_DAY, stored_calendar, type WorkingCalendar } from '@calendar/working_calendar'
import { EMPTY_FILTERS, same_records, search_names, task_matcher } from './filters'
import { answer_records, merge_records } from './answers'
import { folded_links, summary_urgency, tree_rows, visible_rows, type TreeRow } from './tree'
import { read_collapsed, write_collapsed } from './folds'
import { ordinal_index, ordinal_label, predecessor_text } from './ordinals'
import { summarize } from './summary'
import { moved_message } from './rescheduled'
import { coalesce } from './history'
import { NO_FACTS, link_key, read_facts, type ScheduleFacts } from './schedule_facts'
import { read_task_view, write_task_view, type TaskView } from './grid_columns'
import { classify_urgency, DEFAULT_TASK_COLOUR, type UrgencyClass } from '@tasks/urgency'

export type TypeFilter = '' | 'normal' | 'milestone'

/** The editor's working record. `assignee_id` may hold a typed new name. */
export interface TaskForm {
  id?: number
  name: string
  start_date: string
  end_date: string
  progress: number
  status: string
  notes: string
  is_milestone: boolean
  assignee_id: number | string | null
  color: string | null
  dependencies: number[]
  /** One per predecessor in `dependencies`, with its type and lag. */
  links: TaskLink[]
  /** "手动排程": keeps its dates whatever its links say. */
  manual: boolean
  /** The stored task's version the form was filled from: a save based on it. */
  version?: number
}

/** A copied task waiting to be pasted: no id, no predecessors. */
export interface ClipboardEntry {
  name: string
  start_date: string
  end_date: string
  progress: number
  status: string
  color: string | null
  notes: string | null
  is_milestone: boolean
  assignee_id: number | null
  dependencies: number[]
}

export function blank_task_form(): TaskForm {
  return {
    name: '',
    start_date: '',
    end_date: '',
    progress: 0,
    status: 'not_started',
    notes: '',
    is_milestone: false,
    assignee_id: null,
    color: DEFAULT_TASK_COLOUR,
    dependencies: [],
    links: [],
    manual: false,
  }
}

function initial_data(project_id: string) {
  return {
    current_project_id: project_id,
    resource_list: [] as Resource[],
    baseline_list: [] as WorkspaceBaseline[],
    compare_baseline_id: null as number | null,
    show_baseline: false,
    show_dependencies: false,
    search_keyword: EMPTY_FILTERS.search_keyword,
    status_filter: '' as string,
    assignee_filter: '' as number | '',
    type_filter: '' as TypeFilter,
    urgency_filter: '' as UrgencyClass | '',
    selected_task_ids: [] as number[],
    select_all_ticked: false,
    task_clipboard: [] as ClipboardEntry[],
    editing_task_id: null as number | null,
    task_form: blank_task_form(),
    editor_visible: false,
    baseline_save_visible: false,
    baseline_list_visible: false,
    resource_dialog_visible: false,
    calendar_dialog_visible: false,
    exporting: false,
    print_setup_visible: false,
    /** What the page setup's confirm does: print, or write the multi-page PDF. */
    print_setup_mode: 'print' as 'print' | 'pdf',
    /** The multi-page PDF being composed and written, while it is. */
    pdf_progress: null as PdfProgress | null,
    /** The "🕘 历史" panel. */
    history_visible: false,
    baseline_name_input: '',
    resource_name_input: '',
    resource_role_input: '',
    ticked_baseline_ids: [] as number[],
    ticked_resource_ids: [] as number[],
    /** The counters are folded away (remembered per project). */
    summary_hidden: false,
    /** The task panel's cards or table (remembered per project). */
    task_view: 'card' as TaskView,
    /** Summaries whose subtrees are folded away (remembered per project). */
    collapsed_ids: [] as number[],
    drag_preview: null as DragPreview | null,
    /** The project's working calendar; every day until it is loaded. */
    calendar: EVERY_DAY as WorkingCalendar,
    /** The project's dates follow its links ("⚙️ 自动排程"). */
    auto_schedule: false,
    /** The service's float, critical tasks and violated links while it schedules. */
    schedule_facts: NO_FACTS as ScheduleFacts,
    current_task_id: null as number | null,
    chart_request: null as ChartRequest | null,
    time_scale: 'week' as TimeScale,
    zoom_factor: 1,
    ganttRef: null as HTMLElement | null,
  }
}

export type WorkspaceData = ReturnType<typeof initial_data>

/** Where the counters' fold is remembered, per project, on this machine. */
export const summary_hidden_key = (project_id: string) => `gantt_summary_hidden_${project_id}`

function read_summary_hidden(project_id: string): boolean {
  try {
    return localStorage.getItem(summary_hidden_key(project_id)) === '1'
  } catch {
    return false
  }
}

/** This machine's store; one that cannot be reached reads as empty. */
function storage(): Pick<Storage, 'getItem' | 'setItem' | 'removeItem'> {
  try {
    return localStorage
  } catch {
    return { getItem: () => null, setItem: () => undefined, removeItem: () => undefined }
  }
}

export interface WorkspaceOptions {
  /** The open project's id as stored; read from the session when omitted. */
  project_id?: string
  /** The protocol client; the shared one when omitted. */
  client?: AxiosInstance
}

export function create_workspace(options: WorkspaceOptions = {}) {
  const client = options.client ?? api
  const data = reactive(initial_data(options.project_id ?? stored_project_id()))
  /** The loaded tasks, plain records in the service's order. */
  const tasks = shallowRef<Task[]>([])
  data.summary_hidden = read_summary_hidden(data.current_project_id)
  data.task_view = read_task_view(storage(), data.current_project_id)
  data.collapsed_ids = read_collapsed(storage(), data.current_project_id)

  // Names are lower-cased once per list (or name change), not per keystroke;
  // and while the same records pass, the shown list stays the same array, so
  // typing that keeps the rows redraws neither the list nor the chart.
  const names = computed(() => search_names(tasks.value))
  const tree = computed(() => tree_rows(tasks.value))
  const collapsed_set = computed(() => new Set(data.collapsed_ids))
  /** Each task's own urgency class by its place in the list, worked out once per list. */
  const own_classes = computed(() => {
    const today = today_day()
    return tasks.value.map((task) => classify_urgency(task, today))
  })
  /** Summaries' urgency classes: the worst of their leaves'. */
  const summary_classes = computed(() => {
    const classes = own_classes.value
    return summary_urgency(tree.value, (_, index) => classes[index]!)
  })
  /** Each summary's number of child tasks. */
  const child_counts = computed(() => {
    const counts = new Map<number, number>()
    for (const row of tree.value) {
      const parent = row.task.parent_id
      if (parent != null && row.level > 0) counts.set(parent, (counts.get(parent) ?? 0) + 1)
    }
    return counts
  })
  const urgency_of = (task: Task): UrgencyClass | undefined => summary_classes.value.get(task.id)
  /** Whether any task has a parent: only then are levels and codes shown. */
  const outlined = computed(() => tree.value.some((row) => row.is_summary))
  /** The leaf tasks (what the counters count) with their own urgency classes. */
  const leaves = computed(() => {
    const classes = own_classes.value
    if (!outlined.value) return { tasks: tasks.value, classes }
    const out = { tasks: [] as Task[], classes: [] as UrgencyClass[] }
    for (const row of tree.value) {
      if (row.is_summary) continue
      out.tasks.push(row.task)
      out.classes.push(classes[row.index]!)
    }
    return out
  })
  const shown_rows = computed<TreeRow<Task>[]>(() => {
    const keyword = data.search_keyword
    const matches = task_matcher<Task>(
      data,
      today_day(),
      keyword ? names.value : undefined,
      urgency_of,
    )
    return visible_rows(tree.value, collapsed_set.value, matches)
  })
  const filtered_tasks = computed<Task[]>((previous) => {
    const next = shown_rows.value.map((row) => row.task)
    return previous && same_records(previous, next) ? previous : next
  })
  /**
   * Each shown task's row in the tree by id, for callers that do not know
   * where the row is shown; a drawn row looks itself up by its place.
   */
  const row_index = computed(() => {
    const map = new Map<number, TreeRow<Task>>()
    for (const row of shown_rows.value) map.set(row.task.id, row)
    return map
  })
  const folded = computed(() => folded_links(tree.value, shown_rows.value))
  // While the service schedules, its engine names the critical tasks; else a
  // summary spans its leaves, and the path runs through the leaves alone.
  const critical_path_ids = computed(() =>
    data.auto_schedule ? data.schedule_facts.critical : compute_critical_path(leaves.value.tasks),
  )
  const critical_path_set = computed(() => new Set(critical_path_ids.value))
  const summary = computed(() =>
    summarize(
      leaves.value.tasks,
      data.resource_list,
      critical_path_ids.value,
      today_day(),
      leaves.value.classes,
    ),
  )
  const ordinals = computed(() => ordinal_index(tasks.value))
  const baseline_snapshot_map = computed(() =>
    snapshot_map(data.baseline_list, data.compare_baseline_id),
  )
  const compare_baseline_name = computed(() =>
    compare_name(data.baseline_list, data.compare_baseline_id),
  )

  /**
   * Loads the tasks (and, while the service schedules, its facts about
   * them); a failure keeps the list as it was.
   */
  async function reload_tasks(): Promise<void> {
    await Promise.all([load_tasks(), refresh_schedule()])
  }

  async function load_tasks(): Promise<void> {
    const outcome = await attempt(task_requests.list(client, data.current_project_id))
    if (outcome.ok && Array.isArray(outcome.data)) tasks.value = outcome.data
  }

  /** Loads the switch and the schedule facts; a failure keeps them as they were. */
  async function reload_schedule(): Promise<void> {
    const outcome = await attempt(scheduling_requests.get_schedule(client, data.current_project_id))
    if (!outcome.ok || typeof outcome.data?.auto_schedule !== 'boolean') return
    data.auto_schedule = outcome.data.auto_schedule
    data.schedule_facts = markRaw(read_facts(outcome.data))
  }

  /** The facts anew after a change, while the service schedules. */
  function refresh_schedule(): Promise<void> {
    return data.auto_schedule ? reload_schedule() : Promise.resolve()
  }

  /**
   * Takes in an answer to a change: the changed task's stored dates and the
   * other tasks it moved, and says how many moved. Every write's answer
   * comes through here.
   */
  /**
   * Takes in a write's answer: its task and the other tasks it changed
   * replace the loaded records, and the automatic schedule's moves are told.
   * False when the answer names no loaded task, so the caller reloads.
   */
  function take_answer(answer: unknown): boolean {
    const { all, rescheduled } = answer_records(answer)
    const next = merge_records(tasks.value, all)
    if (next) tasks.value = next
    const found = next !== null
    const message = moved_message(rescheduled)
    if (message !== null) notify_success(message)
    return found
  }

  /** Loads the resources; null counts as none, a failure keeps the list. */
  async function reload_resources(): Promise<void> {
    const outcome = await attempt(resource_requests.list(client, data.current_project_id))
    if (outcome.ok) data.resource_list = Array.isArray(outcome.data) ? outcome.data : []
  }

  /** Loads the baselines and compares the first one when none is compared yet. */
  async function reload_baselines(): Promise<void> {
    const outcome = await attempt(baseline_requests.list(client, data.current_project_id))
    if (!outcome.ok) {
      console.warn('加载基线失败:', outcome.error)
      return
    }
    data.baseline_list = decode_baselines(outcome.data)
    data.compare_baseline_id = compare_after_reload(data.baseline_list, data.compare_baseline_id)
  }

  /** Loads the working calendar; a failure keeps the one there is. */
  async function reload_calendar(): Promise<void> {
    const outcome = await attempt(calendar_requests.get(client, data.current_project_id))
    if (outcome.ok) data.calendar = stored_calendar(outcome.data)
  }

  /** What the undo and redo buttons would do, as the service last said. */
  const history = reactive({
    revision: 0,
    undo: null as history_requests.HistoryStep | null,
    redo: null as history_requests.HistoryStep | null,
  })

  /** The history's head anew; a failure keeps the one there is. */
  async function refresh_history(): Promise<void> {
    const request = history_requests.history(client, data.current_project_id, { limit: 0 })
    const outcome = await attempt(request)
    if (!outcome.ok || typeof outcome.data?.revision !== 'number') return
    history.revision = outcome.data.revision
    history.undo = outcome.data.undo ?? null
    history.redo = outcome.data.redo ?? null
  }

  /** Once the writes of a moment have settled, one refresh of the head. */
  const history_soon = coalesce(refresh_history, 120)

  /**
   * The client of one user gesture: its writes make one step of the
   * project's history, and each settled write refreshes the step labels.
   */
  function gesture(kind: GestureKind): AxiosInstance {
    return in_gesture(client, kind, history_soon)
  }

  /** Starts the loads together, none waiting for another. */
  function reload_all(): Promise<unknown> {
    return Promise.all([
      load_tasks(),
      reload_resources(),
      reload_baselines(),
      reload_calendar(),
      reload_schedule(),
      refresh_history(),
    ])
  }

  /** Shows or hides the counters and remembers the choice for this project. */
  function toggle_summary(): void {
    data.summary_hidden = !data.summary_hidden
    const key = summary_hidden_key(data.current_project_id)
    try {
      if (data.summary_hidden) localStorage.setItem(key, '1')
      else localStorage.removeItem(key)
    } catch {
      // A store that refuses writes only costs the memory of the choice.
    }
  }

  /** Switches the task panel's view and remembers it for this project. */
  function set_task_view(view: TaskView): void {
    data.task_view = view
    write_task_view(storage(), data.current_project_id, view)
  }

  function remember_collapsed(ids: number[]): void {
    data.collapsed_ids = ids
    write_collapsed(storage(), data.current_project_id, ids)
  }

  /** Folds or unfolds one summary's subtree. */
  function toggle_collapsed(id: number): void {
    const ids = data.collapsed_ids
    remember_collapsed(ids.includes(id) ? ids.filter((x) => x !== id) : [...ids, id])
  }

  /** "全部展开" (false) and "全部折叠" (true). */
  function collapse_all(folded: boolean): void {
    remember_collapsed(folded ? tree.value.filter((r) => r.is_summary).map((r) => r.task.id) : [])
  }

  /**
   * Makes a task the current row and scrolls the list and the chart to it,
   * once it is shown (a created task after the reload that brings it).
   */
  function show_task(id: number): void {
    data.current_task_id = id
    data.chart_request = chart_request({ kind: 'reveal', id })
  }

  /**
   * Takes in the dates a released drag wrote into a task's record: the
   * loaded record of that id is replaced by a copy with those dates.
   */
  function dates_written(task: Pick<Task, 'id' | 'start_date' | 'end_date'>): void {
    const list = tasks.value
    const at = list.findIndex((t) => t.id === task.id)
    if (at < 0) return
    const next = list.slice()
    next[at] = { ...list[at]!, start_date: task.start_date, end_date: task.end_date }
    tasks.value = next
  }

  return reactive({
    ...toRefs(data),
    task_list: tasks,
    dates_written,
    client,
    gesture,
    history,
    refresh_history,
    history_soon,
    filtered_tasks,
    tree,
    outlined,
    folded_links: folded,
    critical_path_ids,
    summary,
    baseline_snapshot_map,
    compare_baseline_name,
    reload_tasks,
    reload_resources,
    reload_baselines,
    reload_calendar,
    reload_schedule,
    refresh_schedule,
    reload_all,
    take_answer,
    show_task,
    toggle_collapsed,
    collapse_all,
    /** A task's urgency class: a summary's is the worst of its leaves'. */
    urgency_class: (task: Task): UrgencyClass =>
      summary_classes.value.get(task.id) ?? classify_urgency(task),
    /** A summary's number of child tasks (0 for a leaf). */
    child_count: (id: number): number => child_counts.value.get(id) ?? 0,
    /**
     * The tree row of a shown task; `at`, its place among the shown rows
     * when the caller knows it, spares the lookup by id.
     */
    row_of: (id: number, at?: number): TreeRow<Task> | undefined => {
      const row = at === undefined ? undefined : shown_rows.value[at]
      return row?.task.id === id ? row : row_index.value.get(id)
    },
    toggle_summary,
    set_task_view,
    /** Beside the table the chart's wheel scrolls; Ctrl+wheel zooms. */
    wheel_scrolls: computed(() => data.task_view === 'table'),
    is_critical: (id: number): boolean => critical_path_set.value.has(id),
    link_violated: (predecessor_id: number, successor_id: number): boolean =>
      data.auto_schedule &&
      data.schedule_facts.violated.has(link_key(predecessor_id, successor_id)),
    total_float: (id: number): number | undefined =>
      data.auto_schedule ? data.schedule_facts.floats.get(id) : undefined,
    /** Ordinal (1-based position in `task_list`) of a task id, if loaded. */
    ordinal_of: (id: number): number | undefined => ordinals.value.get(id),
    /** "#3 需求评审": ordinal in the whole list, then the name. */
    ordinal_label: (task: Task): string =>
      ordinal_label(ordinals.value.get(task.id) ?? tasks.value.indexOf(task) + 1, task),
    predecessor_text: (ids: readonly number[] | null | undefined): string =>
      predecessor_text(ids, tasks.value, ordinals.value),
    /** The compared baseline's entry for a task while ghosts are shown. */
    baseline_entry_for: (task: Pick<Task, 'id'>): SnapshotEntry | undefined =>
      ghost_entry(baseline_snapshot_map.value, data.show_baseline, task.id),
  })
}

export type Workspace = ReturnType<typeof create_workspace>

export const WORKSPACE_KEY: InjectionKey<Workspace> = Symbol('workspace')

export function use_workspace(): Workspace {
  const ws = inject(WORKSPACE_KEY)
  if (!ws) throw new Error('use_workspace() needs a workspace provided by the Tasks page')
  return ws
}
