// The toolbar's chart outputs: PNG and PDF files of the chart's visible area,
// and the paged printout of a page setup, through an invisible frame.

import { PROJECT_NAME_KEY, read_key } from '@frame/session'
import { notify_error, notify_success, notify_warning } from '@frame/notify'
import { pdf_file_name, png_file_name } from './file_names'
import { pdf_page } from './pdf_page'
import { format_print_time } from './print_template'
import { build_paged_document, type PageContext, type PrintTask } from './print_pages'
import type { PrintPlan } from './print_plan'
import * as io from './output_io'

/** The part of the workspace state that output reads and writes. */
export interface OutputState {
  exporting: boolean
  ganttRef: HTMLElement | null
}

export interface OutputDeps {
  render: (element: HTMLElement) => Promise<HTMLCanvasElement>
  encode_png: (canvas: HTMLCanvasElement) => Promise<Blob>
  write_pdf: typeof io.write_pdf
  download: (blob: Blob, name: string) => void
  open_print: (html: string) => void
  project_name: () => string
  now: () => Date
  success: (message: string) => void
  warning: (message: string) => void
  error: (message: string) => void
}

export const default_output_deps: OutputDeps = {
  render: io.render_element,
  encode_png: io.encode_png,
  write_pdf: io.write_pdf,
  download: (blob, name) => io.download_blob(blob, name),
  open_print: (html) => void io.open_print_frame(html),
  project_name: () => read_key(PROJECT_NAME_KEY),
  now: () => new Date(),
  success: notify_success,
  warning: notify_warning,
  error: notify_error,
}

/** The chart container, while it is part of the page. */
function chart_container(state: OutputState): HTMLElement | null {
  const element = state.ganttRef
  return element && element.isConnected ? element : null
}

function failure_text(error: unknown): string {
  if (error instanceof Error) return error.message
  if (typeof error === 'object' && error !== null && 'message' in error) {
    return String((error as { message: unknown }).message)
  }
  return String(error)
}

export function use_chart_output(state: OutputState, overrides: Partial<OutputDeps> = {}) {
  const deps: OutputDeps = { ...default_output_deps, ...overrides }

  /** Runs one export with the progress dialog shown, whatever its outcome. */
  async function run_export(kind: 'PNG' | 'PDF', work: (element: HTMLElement) => Promise<void>) {
    const element = chart_container(state)
    if (!element) {
      deps.warning('甘特图为空')
      return
    }
    state.exporting = true
    try {
      await work(element)
      deps.success(`${kind} 导出成功`)
    } catch (error) {
      deps.error(`${kind} 导出失败: ${failure_text(error)}`)
    } finally {
      state.exporting = false
    }
  }

  function export_png(): Promise<void> {
    return run_export('PNG', async (element) => {
      const canvas = await deps.render(element)
      const blob = await deps.encode_png(canvas)
      deps.download(blob, png_file_name(deps.now()))
    })
  }

  function export_pdf(): Promise<void> {
    return run_export('PDF', async (element) => {
      const canvas = await deps.render(element)
      const blob = await deps.write_pdf(canvas, pdf_page(canvas.width, canvas.height))
      deps.download(blob, pdf_file_name(deps.now()))
    })
  }

  /** Whether there is a chart to print; warns where there is none. */
  function can_print(): boolean {
    if (chart_container(state)) return true
    deps.warning('甘特图未加载')
    return false
  }

  /** Prints the pages of a plan through the print frame. */
  function print_pages<T extends PrintTask>(
    plan: PrintPlan<T>,
    context: Omit<PageContext<T>, 'project_name' | 'print_time'>,
  ): void {
    if (!can_print()) return
    const html = build_paged_document(plan, {
      ...context,
      project_name: deps.project_name(),
      print_time: format_print_time(deps.now()),
    })
    deps.open_print(html)
    deps.success('打印窗口已打开')
  }

  return { export_png, export_pdf, can_print, print_pages }
}
