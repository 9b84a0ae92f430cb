// Chart output from the toolbar: PNG and PDF of the chart, and printing.
// They work on `ws.ganttRef` and show the progress dialog through `ws.exporting`.

import { use_chart_output } from '@chart/output/use_chart_output'
import type { Workspace } from './state'

export async function export_png(ws: Workspace): Promise<void> {
  await use_chart_output(ws).export_png()
}

export async function export_pdf(ws: Workspace): Promise<void> {
  await use_chart_output(ws).export_pdf()
}

export async function print_chart(ws: Workspace): Promise<void> {
  use_chart_output(ws).print_chart()
}
