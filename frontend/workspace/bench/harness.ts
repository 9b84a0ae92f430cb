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
 * leaves, each summary placed before its children as a planner adds them.
 */
function three_levels(tasks: Task[]): Task[] {
  const per_group = Math.max(1, Math.floor(tasks.length / 100) - 2)
  const places = new Map<number | null, number>()
  let next = 0
  const place = (parent: number | null, summary: boolean): number => {
    const task = tasks[next++]!
    const position = places.get(parent) ?? 0
    places.set(parent, position + 1)
    Object.assign(task, { parent_id: parent, position, is_summary: summary, is_milestone: false })
    return task.id
  }
  while (next < tasks.length) {
    const phase = place(null, true)
    for (let g = 0; g < 10 && next < tasks.length; g++) {
      const group = place(phase, true)
      for (let k = 0; k < per_group && next < tasks.length; k++) place(group, false)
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
  const data = big_project(tasks, 0)
  next_plan = deep ? three_levels(data) : data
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
