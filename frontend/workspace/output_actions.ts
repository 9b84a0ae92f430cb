// Chart output from the toolbar: PNG and PDF of the chart, and printing.
// They work on `ws.ganttRef` and show the progress dialog through `ws.exporting`;
// printing asks for a page setup first.

import type { Task } from '@frame/api/types'
import { today_day } from '@calendar/days'
import { chart_range } from '@chart/scale'
import { use_chart_output } from '@chart/output/use_chart_output'
import { plan_print, visible_days, type PlanInput, type PrintPlan } from '@chart/output/print_plan'
import type { PrintSettings } from '@chart/output/print_settings'
import type { Workspace } from './state'

export async function export_png(ws: Workspace): Promise<void> {
  await use_chart_output(ws).export_png()
}

export async function export_pdf(ws: Workspace): Promise<void> {
  await use_chart_output(ws).export_pdf()
}

/** "🖨️ 打印": the page setup, where there is a chart to print. */
export function open_print_setup(ws: Workspace): void {
  if (use_chart_output(ws).can_print()) ws.print_setup_visible = true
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

export function print_plan(ws: Workspace, plan: PrintPlan<Task>): void {
  use_chart_output(ws).print_pages(plan, {
    today: today_day(),
    is_critical: (task) => ws.is_critical(task.id),
    ghost_of: (task) => ws.baseline_entry_for(task),
    arrows: ws.show_dependencies,
  })
}
