import { describe, expect, it, vi } from 'vitest'
import {
  BROWSER_PDF_HINT,
  desktop_shell,
  export_paged_pdf,
  paged_pdf_name,
  type PagedPdfDeps,
  type PdfProgress,
  type ShellBridge,
} from './paged_pdf'
import type { PrintTask } from './print_pages'
import { plan_print } from './print_plan'
import { default_print_settings } from './print_settings'

// Eight tasks on A4 portrait, three pages wide: three pages plus the overview.
const TASKS: PrintTask[] = Array.from({ length: 8 }, (_, i) => ({
  id: i + 1,
  name: ['甘特图', '行动项', '页面改版', '接口联调'][i % 4]! + i,
  start_date: `2024-03-${String(1 + i * 3).padStart(2, '0')}`,
  end_date: `2024-03-${String(4 + i * 3).padStart(2, '0')}`,
  progress: 10 * i,
  status: 'in_progress',
  color: null,
}))

const plan = () =>
  plan_print(
    { ...default_print_settings(), paper: 'A4', orientation: 'portrait', pages_wide: 3 },
    {
      all: TASKS,
      filtered: TASKS,
      selected_ids: [],
      screen_scale: 'day',
      screen_zoom: 1,
      visible_days: null,
    },
  )
const context = {
  project_name: '年度计划',
  print_time: '2024/3/5 09:05:07',
  today: 0,
  is_critical: () => false,
  ghost_of: () => undefined,
  arrows: false,
}

/** A shell whose print_to_pdf answers when told to. */
function fake_shell() {
  let settle: { resolve: (v: unknown) => void; reject: (e: unknown) => void } | null = null
  const invoke = vi.fn((name: string, ...args: unknown[]) =>
    name === 'print_to_pdf' && args.length === 1
      ? new Promise((resolve, reject) => (settle = { resolve, reject }))
      : Promise.resolve(true),
  )
  return {
    bridge: { invoke } as ShellBridge,
    invoke,
    answer: (path: string) => settle!.resolve(path),
    fail: (error: unknown) => settle!.reject(error),
    printing: () => settle !== null,
  }
}

function setup(shell: ShellBridge | null, pause: () => Promise<void> = () => Promise.resolve()) {
  let now = 0
  const shown: (PdfProgress | null)[] = []
  const deps = {
    shell,
    open_print: vi.fn(),
    success: vi.fn(),
    error: vi.fn(),
    progress: (p: PdfProgress | null) => shown.push(p),
    pause,
    // Each look at the clock is 25 ms later: the progress paints every other sheet.
    clock: () => (now += 25),
    file_name: '年度计划_甘特图_2024-03-05.pdf',
  } satisfies PagedPdfDeps
  return { deps, shown }
}

const until = async (check: () => boolean) => {
  for (let i = 0; i < 100 && !check(); i++) await new Promise((r) => setTimeout(r, 0))
  expect(check()).toBe(true)
}

describe('the multi-page PDF', () => {
  it.each([
    ['年度计划', '年度计划_甘特图_2024-03-04.pdf'],
    ['a/b\\c:d', 'a_b_c_d_甘特图_2024-03-04.pdf'],
    ['..隐藏', '隐藏_甘特图_2024-03-04.pdf'],
    ['  ', '项目_甘特图_2024-03-04.pdf'],
    [null, '项目_甘特图_2024-03-04.pdf'],
    ['行\n页', '行_页_甘特图_2024-03-04.pdf'],
    ['甘'.repeat(50), `${'甘'.repeat(40)}_甘特图_2024-03-04.pdf`],
  ])('names the file of project %j %s, dated in UTC', (project, name) => {
    expect(paged_pdf_name(project, new Date('2024-03-04T23:30:00Z'))).toBe(name)
  })

  it('finds the desktop shell only where its bridge is offered', () => {
    const bridge = { invoke: async () => null }
    expect(desktop_shell({ lumoraShell: bridge })).toBe(bridge)
    expect(desktop_shell({})).toBeNull()
    expect(desktop_shell({ lumoraShell: {} })).toBeNull()
  })

  it('in a plain browser opens the print dialog on the same pages and says to save as PDF', async () => {
    const { deps, shown } = setup(null)
    await export_paged_pdf(plan(), context, deps).done
    const html = deps.open_print.mock.calls[0]![0] as string
    expect(html).toContain('window.print()')
    expect(html).toContain('甘特图0')
    expect(deps.success).toHaveBeenCalledWith(BROWSER_PDF_HINT)
    expect(shown).toEqual([])
  })

  it('in the desktop app counts the sheets, has the shell write the file and names it', async () => {
    const shell = fake_shell()
    const { deps, shown } = setup(shell.bridge)
    const p = plan()
    const total = p.grid.pages.length + 1
    expect(total).toBeGreaterThan(3)
    const run = export_paged_pdf(p, context, deps)
    await until(shell.printing)
    shell.answer('/home/u/下载/年度计划_甘特图_2024-03-05 (2).pdf')
    await run.done

    const [name, args] = shell.invoke.mock.calls[0]!
    expect(name).toBe('print_to_pdf')
    const { pages, ...rest } = args as { pages: string[] }
    expect(rest).toEqual({
      file_name: '年度计划_甘特图_2024-03-05.pdf',
      paper: 'A4',
      orientation: 'portrait',
      margins_mm: { top: 10, right: 10, bottom: 10, left: 10 },
    })
    // One drawing a sheet: the overview, then the pages with their rows.
    expect(pages).toHaveLength(total)
    expect(pages.every((page) => page.startsWith('<svg'))).toBe(true)
    expect(pages[0]).toContain('总览')
    expect(pages[1]).toContain('甘特图0')
    expect(deps.success).toHaveBeenCalledWith(
      'PDF 已保存到下载文件夹: 年度计划_甘特图_2024-03-05 (2).pdf',
    )
    // Pages done climb to the total before writing; the indicator goes at the end.
    const done = shown.filter((s) => s && !s.writing).map((s) => s!.done)
    expect(done[0]).toBe(0)
    expect(done.length).toBeGreaterThan(2)
    expect(done).toEqual([...done].sort((a, b) => a - b))
    expect(shown.at(-2)).toEqual({ done: total, total, writing: true, cancelling: false })
    expect(shown.at(-1)).toBeNull()
  })

  it.each([
    [new Error('磁盘已满'), 'PDF 导出失败: 磁盘已满'],
    ['页边距无效', 'PDF 导出失败: 页边距无效'],
  ])('says why when the shell fails (%s)', async (failure, message) => {
    const shell = fake_shell()
    const { deps, shown } = setup(shell.bridge)
    const run = export_paged_pdf(plan(), context, deps)
    await until(shell.printing)
    shell.fail(failure)
    await run.done
    expect(deps.error).toHaveBeenCalledWith(message)
    expect(deps.success).not.toHaveBeenCalled()
    expect(shown.at(-1)).toBeNull()
  })

  it('cancelled while composing never asks the shell to write', async () => {
    const shell = fake_shell()
    let run: ReturnType<typeof export_paged_pdf> | null = null
    const { deps, shown } = setup(shell.bridge, async () => run?.cancel())
    run = export_paged_pdf(plan(), context, deps)
    await run.done
    expect(shell.invoke).not.toHaveBeenCalled()
    expect(deps.success).not.toHaveBeenCalled()
    expect(deps.error).not.toHaveBeenCalled()
    expect(shown.at(-2)?.cancelling).toBe(true)
    expect(shown.at(-1)).toBeNull()
  })

  it('cancelled while writing has the shell drop the file and says nothing', async () => {
    const shell = fake_shell()
    const { deps, shown } = setup(shell.bridge)
    const run = export_paged_pdf(plan(), context, deps)
    await until(shell.printing)
    run.cancel()
    expect(shell.invoke).toHaveBeenLastCalledWith('cancel_print_to_pdf')
    shell.fail(new Error('已取消'))
    await run.done
    expect(deps.error).not.toHaveBeenCalled()
    expect(deps.success).not.toHaveBeenCalled()
    expect(shown.at(-1)).toBeNull()
  })
})
