// Chart output from the toolbar: PNG and PDF of the chart, and printing.
// They work on `ws.ganttRef` and show the progress dialog through `ws.exporting`;
// printing asks for a page setup first.

import type { Task } from '@frame/api/types'
import { today_day } from '@calendar/days'
import { chart_range } from '@chart/scale'
import { use_chart_output } from '@chart/output/use_chart_output'
import { plan_print, visible_days, type PlanInput, type PrintPlan } from '@chart/output/print_plan'
import type { PrintSettings } from '@chart/output/print_settings'
import { toRaw } from 'vue'
import { notify_error, notify_success } from '@frame/notify'
import { PROJECT_NAME_KEY, read_key } from '@frame/session'
import { desktop_shell, export_paged_pdf, paged_pdf_name } from '@chart/output/paged_pdf'
import { open_print_frame } from '@chart/output/output_io'
import { format_print_time } from '@chart/output/print_template'
import type { Workspace } from './state'

export async function export_png(ws: Workspace): Promise<void> {
  await use_chart_output(ws).export_png()
}

export async function export_pdf(ws: Workspace): Promise<void> {
  await use_chart_output(ws).export_pdf()
}

/** "🖨️ 打印": the page setup, where there is a chart to print. */
export function open_print_setup(ws: Workspace): void {
  open_setup(ws, 'print')
}

/** "📄 导出 PDF (多页)": the same page setup, which then writes the pages to a file. */
export function open_pdf_setup(ws: Workspace): void {
  open_setup(ws, 'pdf')
}

function open_setup(ws: Workspace, mode: 'print' | 'pdf'): void {
  if (!use_chart_output(ws).can_print()) return
  ws.print_setup_mode = mode
  ws.print_setup_visible = true
}

/** What a page setup is applied to: the workspace's tasks and the chart's view. */
export function print_input(ws: Workspace): PlanInput<Task> {
  const view = ws.ganttRef
  return {
    all: ws.task_list,
    filtered: ws.filtered_tasks,
    selected_ids: ws.selected_task_ids,
    screen_scale: ws.time_scale,
    screen_zoom: ws.zoom_factor,
    visible_days: view
      ? visible_days(
          chart_range(ws.filtered_tasks),
          ws.time_scale,
          ws.zoom_factor,
          view.scrollLeft,
          view.clientWidth,
        )
      : null,
  }
}

/** The plan of a setup, or the reason there is none. */
export function try_plan(
  ws: Workspace,
  settings: PrintSettings,
): { plan: PrintPlan<Task>; error: null } | { plan: null; error: string } {
  try {
    return { plan: plan_print(settings, print_input(ws)), error: null }
  } catch (error) {
    return { plan: null, error: error instanceof Error ? error.message : String(error) }
  }
}

function page_context(ws: Workspace) {
  return {
    today: today_day(),
    is_critical: (task: Task) => ws.is_critical(task.id),
    ghost_of: (task: Task) => ws.baseline_entry_for(task),
    arrows: ws.show_dependencies,
  }
}

export function print_plan(ws: Workspace, plan: PrintPlan<Task>): void {
  use_chart_output(ws).print_pages(plan, page_context(ws))
}

/** The cancel of the multi-page PDF being written, per workspace. */
const pdf_runs = new WeakMap<object, () => void>()

/** Writes the pages of a plan to a PDF file, with the progress in `ws.pdf_progress`. */
export async function export_pdf_pages(ws: Workspace, plan: PrintPlan<Task>): Promise<void> {
  if (ws.pdf_progress || !use_chart_output(ws).can_print()) return
  const now = new Date()
  const project_name = read_key(PROJECT_NAME_KEY)
  const run = export_paged_pdf(
    plan,
    { ...page_context(ws), project_name, print_time: format_print_time(now) },
    {
      shell: desktop_shell(),
      open_print: (html) => void open_print_frame(html),
      success: notify_success,
      error: notify_error,
      progress: (state) => (ws.pdf_progress = state),
      pause: () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))),
      clock: () => performance.now(),
      file_name: paged_pdf_name(project_name, now),
    },
  )
  pdf_runs.set(toRaw(ws), run.cancel)
  try {
    await run.done
  } finally {
    pdf_runs.delete(toRaw(ws))
  }
}

export function cancel_pdf_pages(ws: Workspace): void {
  pdf_runs.get(toRaw(ws))?.()
}
