// Timing page for the chart: a workspace with a large project, the chart
// alone in a 1200 × 760 area, fed by the workspace as the task page feeds it;
// with `?page=tasks` the whole task page (counters, filters, list and chart)
// in 1400 × 900 instead. The driver in bench/ calls `window.chart_bench`.

import { createApp, defineComponent, h, nextTick } from 'vue'
import { provideGlobalConfig } from 'element-plus'
import zhCn from 'element-plus/es/locale/lang/zh-cn.mjs'
import 'element-plus/dist/index.css'
import { big_project } from '@chart/bench/data'
import GanttChart from '@chart/GanttChart.vue'
import { column_width } from '@chart/scale'
import { CHART_VIEW_KEY } from '@chart/view'
import { fake_service } from '../fixtures'
import { create_workspace } from '../state'
import { use_task_actions } from '../task_actions'
import Tasks from '../Tasks.vue'
import { painted, round } from './painted'

const whole_page = new URLSearchParams(location.search).get('page') === 'tasks'
// The page's own loads answer with what is shown, so they change nothing.
const { client } = fake_service({
  'GET /tasks': () => [200, ws.task_list],
  'GET /resources': () => [200, []],
  'GET /baselines': () => [200, []],
  'PUT /tasks/:id': () => [200, {}],
})
const ws = create_workspace({ project_id: '1', client })
const actions = use_task_actions(ws)

// The chart alone, or the whole task page around it.
const Shell = defineComponent({
  setup() {
    return () =>
      whole_page
        ? h('div', { style: 'width:1400px;height:900px' }, [h(Tasks, { workspace: ws })])
        : h('div', { style: 'width:1200px;height:760px;display:flex' }, [
            h('div', { class: 'gantt-wrapper', style: 'flex:1;min-width:0;height:100%' }, [
              h(GanttChart, { onReschedule: actions.reschedule }),
            ]),
          ])
  },
})
const app = createApp(Shell)
app.provide(CHART_VIEW_KEY, ws)
provideGlobalConfig({ locale: zhCn }, app, true)
app.mount('#app')

/** Empties the chart, then times handing it a project until the frame is drawn. */
async function load(tasks: number, links: number, arrows: boolean): Promise<number> {
  ws.task_list = []
  ws.show_dependencies = arrows
  await nextTick()
  await painted()
  const data = big_project(tasks, links)
  const t0 = performance.now()
  ws.task_list = data
  return round((await painted()) - t0)
}

/** Presses on a row (scrolled into view) to start a move drag. */
async function drag_start(row: number): Promise<void> {
  ws.ganttRef!.scrollTop = 36 + 50 * row - 300
  // The chart draws the rows near the view once it has seen the scroll.
  await painted()
  await painted()
  const row_el = document.querySelector<HTMLElement>(`.gantt-row[data-row="${row}"]`)!
  row_el.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, clientX: 0, button: 0 }))
  await painted()
}

/** One pointer move of the running drag, `days` columns from the press. */
async function drag_move(days: number): Promise<number> {
  const width = column_width(ws.time_scale, ws.zoom_factor)
  const t0 = performance.now()
  window.dispatchEvent(new MouseEvent('mousemove', { clientX: days * width }))
  return round((await painted()) - t0)
}

async function drag_end(): Promise<void> {
  window.dispatchEvent(new MouseEvent('mouseup', { clientX: 0 }))
  await new Promise((r) => setTimeout(r, 20))
}

async function wheel_step(delta_y: number): Promise<number> {
  const t0 = performance.now()
  ws.ganttRef!.dispatchEvent(
    new WheelEvent('wheel', { deltaY: delta_y, cancelable: true, bubbles: true }),
  )
  return round((await painted()) - t0)
}

/** One frame of vertical scrolling by `step` pixels. */
async function scroll_step(step: number): Promise<number> {
  const t0 = performance.now()
  ws.ganttRef!.scrollTop += step
  return round((await painted()) - t0)
}

declare global {
  interface Window {
    chart_bench: {
      load: typeof load
      drag_start: typeof drag_start
      drag_move: typeof drag_move
      drag_end: typeof drag_end
      wheel_step: typeof wheel_step
      scroll_step: typeof scroll_step
      ws: typeof ws
      data: typeof big_project
    }
  }
}
window.chart_bench = {
  load,
  drag_start,
  drag_move,
  drag_end,
  wheel_step,
  scroll_step,
  ws,
  data: big_project,
}
