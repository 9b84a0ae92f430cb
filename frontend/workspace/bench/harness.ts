// Timing page for the task workspace: the whole Tasks page in a 1400 × 900
// window, fed from memory. The driver in bench/ calls `window.workspace_bench`.

import { createApp, h, nextTick } from 'vue'
import { provideGlobalConfig } from 'element-plus'
import zhCn from 'element-plus/es/locale/lang/zh-cn.mjs'
import 'element-plus/dist/index.css'
import { big_project } from '@chart/bench/data'
import { fake_service } from '../fixtures'
import { create_workspace } from '../state'
import Tasks from '../Tasks.vue'
import type { Task } from '@frame/api/types'
import { ALL_ROWS_UP_TO } from '../list_window'
import type { TaskView } from '../grid_columns'
import { painted, round } from './painted'

const { client } = fake_service({
  'GET /tasks': () => [200, []],
  'GET /resources': () => [200, []],
  'GET /baselines': () => [200, []],
})
const ws = create_workspace({ project_id: '1', client })
const app = createApp({
  render: () => h('div', { style: 'width:1400px;height:900px' }, [h(Tasks, { workspace: ws })]),
})
provideGlobalConfig({ locale: zhCn }, app, true)
app.mount('#app')

/** Empties the page, then times the arrival of a project until its frame is drawn. */
async function load(tasks: number, links: number): Promise<number> {
  ws.search_keyword = ''
  ws.task_list = []
  await nextTick()
  await painted()
  const data = big_project(tasks, links)
  const t0 = performance.now()
  ws.task_list = data
  const t1 = await painted()
  first_frame_rows = shown()
  return round(t1 - t0)
}

let first_frame_rows = 0

/** Types one character into the search box (or deletes one) until the frame is drawn. */
async function keystroke(char: string | null): Promise<number> {
  const input = document.querySelector<HTMLInputElement>('.filter-search input')!
  const t0 = performance.now()
  input.value = char === null ? input.value.slice(0, -1) : input.value + char
  input.dispatchEvent(new Event('input', { bubbles: true }))
  return round((await painted()) - t0)
}

function shown(): number {
  return document.querySelectorAll('.task-item').length
}

/**
 * Waits until the list is drawn: a list drawn whole grows over a few frames,
 * a longer one draws the rows near its view at once.
 */
async function settle(): Promise<number> {
  const n = ws.filtered_tasks.length
  while (shown() < (n <= ALL_ROWS_UP_TO ? n : 1)) await painted()
  return shown()
}

/** Shows the task panel as cards or as the table, once drawn. */
async function show_view(view: TaskView): Promise<void> {
  ws.set_task_view(view)
  await nextTick()
  await painted()
  await painted()
}

/**
 * Scrolls the shown pane down by `step` px a frame, from the top, for
 * `frames` frames; answers each frame's time, from the scroll to the frame
 * drawn. The other pane follows in both views.
 */
async function scroll(frames: number, step: number): Promise<number[]> {
  const pane =
    ws.task_view === 'table' ? ws.ganttRef! : document.querySelector<HTMLElement>('.task-list')!
  pane.scrollTop = 0
  await painted()
  await painted()
  const times: number[] = []
  for (let k = 0; k < frames; k++) {
    const t0 = performance.now()
    pane.scrollTop += step
    times.push(round((await painted()) - t0))
  }
  return times
}

/**
 * The same tasks as a plan three levels deep: phases of ten groups of
 * leaves, each summary placed before its children as a planner adds them,
 * spanning its leaves as the service keeps it (and never a milestone).
 */
function three_levels(tasks: Task[]): Task[] {
  const per_group = Math.max(1, Math.floor(tasks.length / 100) - 2)
  const places = new Map<number | null, number>()
  let next = 0
  const place = (parent: Task | null, summary: boolean): Task => {
    const task = tasks[next++]!
    const position = places.get(parent?.id ?? null) ?? 0
    places.set(parent?.id ?? null, position + 1)
    task.parent_id = parent?.id ?? null
    task.position = position
    task.is_summary = summary
    if (summary) task.is_milestone = false
    return task
  }
  const spanned = new Set<Task>()
  const span = (summary: Task, part: Task) => {
    if (!spanned.has(summary)) {
      spanned.add(summary)
      summary.start_date = part.start_date
      summary.end_date = part.end_date
    }
    if (part.start_date < summary.start_date) summary.start_date = part.start_date
    if (part.end_date > summary.end_date) summary.end_date = part.end_date
  }
  while (next < tasks.length) {
    const phase = place(null, true)
    for (let g = 0; g < 10 && next < tasks.length; g++) {
      const group = place(phase, true)
      for (let k = 0; k < per_group && next < tasks.length; k++) span(group, place(group, false))
      span(phase, group)
    }
  }
  return tasks
}

let next_plan: Task[] = []

/**
 * Empties the page and makes a plan flat or three levels deep, to be opened
 * by `open_plan` (apart, so that a driver can read the page's own figures
 * around the open alone).
 */
async function prepare_plan(tasks: number, deep: boolean): Promise<void> {
  ws.collapse_all(false)
  ws.task_list = []
  await nextTick()
  await painted()
  // Every task as the service sends it, parent and place included, and
  // parsed from text as the page reads an answer: both plans' records then
  // have the same shape, whatever three_levels sets.
  const data = big_project(tasks, 0).map((task, i) => ({
    ...task,
    parent_id: null,
    position: i,
    is_summary: false,
  }))
  next_plan = JSON.parse(JSON.stringify(deep ? three_levels(data) : data)) as Task[]
}

/** Opens the prepared plan, unfolded, until its frame is drawn. */
async function open_plan(): Promise<number> {
  const t0 = performance.now()
  ws.task_list = next_plan
  return round((await painted()) - t0)
}

/** "全部折叠" (true) or "全部展开" (false) until the frame is drawn. */
async function fold_all(folded: boolean): Promise<number> {
  const t0 = performance.now()
  ws.collapse_all(folded)
  return round((await painted()) - t0)
}

declare global {
  interface Window {
    workspace_bench: typeof api
  }
}
const api = {
  load,
  keystroke,
  shown,
  settle,
  show_view,
  scroll,
  first_rows: () => first_frame_rows,
  prepare_plan,
  open_plan,
  fold_all,
}
window.workspace_bench = api
