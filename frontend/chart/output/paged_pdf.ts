// "导出 PDF (多页)": the printout's pages as a PDF file. In the desktop app the
// shell paints the pages, drawn here, into a file in the downloads folder,
// without a dialog; in a plain browser the print dialog opens on the same
// pages, where the user saves them as a PDF. Composing shows pages done of the
// total, and a cancel at any point leaves no file.

import { utc_date } from './file_names'
import {
  paged_document,
  paged_sheets,
  sheet_count,
  sheet_drawings,
  type PageContext,
  type PrintTask,
} from './print_pages'
import type { PrintPlan } from './print_plan'

/** The desktop app's command channel, as its bridge script offers it to the page. */
export interface ShellBridge {
  invoke(name: string, args?: unknown): Promise<unknown>
}

/** The desktop app's command channel, or null in a plain browser. */
export function desktop_shell(scope: object = globalThis): ShellBridge | null {
  const shell = (scope as { lumoraShell?: Partial<ShellBridge> }).lumoraShell
  return shell && typeof shell.invoke === 'function' ? (shell as ShellBridge) : null
}

export const BROWSER_PDF_HINT = '打印窗口已打开，请在打印对话框中选择“另存为 PDF”'
export const PROJECT_NAME_MAX = 40
/** What no file system, or no user, wants in a file name. */
const UNSAFE_IN_NAME = /[/\\:*?"<>|]/

/** "{project}_甘特图_{date}.pdf": the project's name made fit to stand in a file name. */
export function paged_pdf_name(project_name: string | null | undefined, now: Date): string {
  const safe = [...(project_name ?? '')]
    .map((c) => (UNSAFE_IN_NAME.test(c) || c < ' ' || c === '\u007f' ? '_' : c))
    .slice(0, PROJECT_NAME_MAX)
    .join('')
    .trim()
    .replace(/^[.\s]+/, '')
  return `${safe || '项目'}_甘特图_${utc_date(now)}.pdf`
}

export interface PdfProgress {
  /** Sheets composed, of the total; the overview counts as a sheet. */
  done: number
  total: number
  /** The composed pages are being written to the file. */
  writing: boolean
  cancelling: boolean
}

export interface PagedPdfDeps {
  shell: ShellBridge | null
  open_print: (html: string) => void
  success: (message: string) => void
  error: (message: string) => void
  /** Shows the progress, or hides it (null). */
  progress: (state: PdfProgress | null) => void
  /** Lets the page paint the progress between sheets. */
  pause: () => Promise<void>
  /** Milliseconds, to pause only every so often. */
  clock: () => number
  file_name: string
}

/** Longest stretch of composing between two paints of the progress. */
const PAINT_EVERY_MS = 40

function failure_text(error: unknown): string {
  if (error instanceof Error) return error.message
  if (typeof error === 'object' && error !== null && 'message' in error) {
    return String((error as { message: unknown }).message)
  }
  return String(error)
}

export interface PagedPdfRun {
  /** Settles once the export has ended, whatever its outcome. */
  done: Promise<void>
  cancel: () => void
}

export function export_paged_pdf<T extends PrintTask>(
  plan: PrintPlan<T>,
  ctx: PageContext<T>,
  deps: PagedPdfDeps,
): PagedPdfRun {
  const shell = deps.shell
  if (!shell) {
    deps.open_print(paged_document(plan, ctx, [...paged_sheets(plan, ctx)]))
    deps.success(BROWSER_PDF_HINT)
    return { done: Promise.resolve(), cancel: () => {} }
  }
  const state: PdfProgress = {
    done: 0,
    total: sheet_count(plan),
    writing: false,
    cancelling: false,
  }
  const show = () => deps.progress({ ...state })

  function cancel(): void {
    if (state.cancelling) return
    state.cancelling = true
    show()
    // The shell removes its file once the engine lets go of it.
    if (state.writing) void shell!.invoke('cancel_print_to_pdf').catch(() => undefined)
  }

  async function run(): Promise<void> {
    show()
    const sheets: string[] = []
    let painted = deps.clock()
    for (const sheet of sheet_drawings(plan, ctx)) {
      sheets.push(sheet)
      state.done = sheets.length
      if (deps.clock() - painted >= PAINT_EVERY_MS) {
        show()
        await deps.pause()
        painted = deps.clock()
      }
      if (state.cancelling) return
    }
    state.writing = true
    show()
    await deps.pause()
    if (state.cancelling) return
    const { paper, orientation, margins_mm } = plan.setup
    try {
      const path = await shell!.invoke('print_to_pdf', {
        file_name: deps.file_name,
        paper,
        orientation,
        margins_mm,
        pages: sheets,
      })
      deps.success(`PDF 已保存到下载文件夹: ${String(path).split('/').pop()}`)
    } catch (error) {
      if (!state.cancelling) deps.error(`PDF 导出失败: ${failure_text(error)}`)
    }
  }

  const done = run().finally(() => deps.progress(null))
  return { done, cancel }
}
