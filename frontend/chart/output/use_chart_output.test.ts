import { describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import type { PrintTask } from './print_pages'
import { plan_print } from './print_plan'
import { default_print_settings } from './print_settings'
import { use_chart_output, type OutputDeps, type OutputState } from './use_chart_output'

const TASK: PrintTask = {
  id: 1,
  name: '需求调研',
  start_date: '2024-03-04',
  end_date: '2024-03-08',
  progress: 40,
  status: 'in_progress',
  color: null,
}

// 2024-03-05 07:30 in UTC+8 is still 2024-03-04 in UTC.
const NOW = new Date('2024-03-04T23:30:00Z')

function fake_canvas(width: number, height: number): HTMLCanvasElement {
  return { width, height } as HTMLCanvasElement
}

/** A chart container in the page. */
function attached(): HTMLElement {
  const element = document.createElement('div')
  element.className = 'gantt-container'
  document.body.appendChild(element)
  return element
}

function setup(overrides: Partial<OutputDeps> = {}, container: HTMLElement | null = attached()) {
  const state = reactive<OutputState>({ exporting: false, ganttRef: container })
  const seen: { exporting_while_rendering?: boolean } = {}
  const deps = {
    render: vi.fn(async () => {
      seen.exporting_while_rendering = state.exporting
      return fake_canvas(2000, 1200)
    }),
    encode_png: vi.fn(async () => new Blob(['png'])),
    write_pdf: vi.fn(async () => new Blob(['pdf'])),
    download: vi.fn(),
    open_print: vi.fn(),
    project_name: () => '网站改版',
    now: () => NOW,
    success: vi.fn(),
    warning: vi.fn(),
    error: vi.fn(),
    ...overrides,
  } satisfies OutputDeps
  return { state, deps, seen, output: use_chart_output(state, deps) }
}

describe('PNG and PDF export', () => {
  it('renders the container, downloads the PNG under the UTC date and reports success', async () => {
    const container = attached()
    const { state, deps, seen, output } = setup({}, container)
    await output.export_png()
    expect(deps.render).toHaveBeenCalledWith(container)
    expect(seen.exporting_while_rendering).toBe(true)
    expect(deps.download).toHaveBeenCalledWith(expect.any(Blob), '甘特图_2024-03-04.png')
    expect(deps.success).toHaveBeenCalledWith('PNG 导出成功')
    expect(deps.error).not.toHaveBeenCalled()
    expect(state.exporting).toBe(false)
  })

  it.each([
    [2000, 1200, 'landscape'],
    [1200, 2000, 'portrait'],
  ] as const)(
    'writes a %i × %i raster onto a %s page of its own size',
    async (w, h, orientation) => {
      const { deps, output } = setup({ render: async () => fake_canvas(w, h) })
      await output.export_pdf()
      expect(deps.write_pdf).toHaveBeenCalledWith(expect.anything(), {
        orientation,
        format: [w, h],
      })
      expect(deps.download).toHaveBeenCalledWith(expect.any(Blob), '甘特图_2024-03-04.pdf')
      expect(deps.success).toHaveBeenCalledWith('PDF 导出成功')
    },
  )

  const boom = () => Promise.reject(new Error('画布过大'))
  it.each([
    ['png', 'render', { render: boom }, 'PNG 导出失败: 画布过大'],
    ['png', 'encoding', { encode_png: boom }, 'PNG 导出失败: 画布过大'],
    [
      'png',
      'download',
      {
        download: () => {
          throw new Error('下载被拒绝')
        },
      },
      'PNG 导出失败: 下载被拒绝',
    ],
    ['pdf', 'render', { render: boom }, 'PDF 导出失败: 画布过大'],
    ['pdf', 'writer', { write_pdf: boom }, 'PDF 导出失败: 画布过大'],
    [
      'pdf',
      'non-Error',
      { write_pdf: () => Promise.reject('no memory') },
      'PDF 导出失败: no memory',
    ],
  ] as const)(
    '%s: a %s failure is an error toast, no file, and the dialog closes',
    async (kind, _what, failing, message) => {
      const { state, deps, output } = setup(failing as Partial<OutputDeps>)
      await (kind === 'png' ? output.export_png() : output.export_pdf())
      expect(deps.error).toHaveBeenCalledWith(message)
      expect(deps.success).not.toHaveBeenCalled()
      if (!('download' in failing)) expect(deps.download).not.toHaveBeenCalled()
      expect(state.exporting).toBe(false)
    },
  )

  it.each([
    ['export_png', 'no', null],
    ['export_pdf', 'no', null],
    ['export_png', 'a removed', document.createElement('div')],
  ] as const)(
    '%s with %s chart container warns "甘特图为空" and does nothing else',
    async (action, _what, container) => {
      const { state, deps, output } = setup({}, container)
      await output[action]()
      expect(deps.warning).toHaveBeenCalledWith('甘特图为空')
      expect(deps.render).not.toHaveBeenCalled()
      expect(state.exporting).toBe(false)
    },
  )
})

describe('print', () => {
  const plan = () =>
    plan_print(default_print_settings(), {
      all: [TASK],
      filtered: [TASK],
      selected_ids: [],
      screen_scale: 'week',
      screen_zoom: 1,
      visible_days: null,
    })
  const context = {
    today: 0,
    is_critical: () => false,
    ghost_of: () => undefined,
    arrows: false,
  }

  it('writes the paged document with the project name and reports at once', () => {
    const { state, deps, output } = setup()
    output.print_pages(plan(), context)

    const html = vi.mocked(deps.open_print).mock.calls[0]![0]
    expect(html).toContain('<title>甘特图打印 - 网站改版</title>')
    expect(html).toContain('<p class="subtitle">打印时间: ')
    expect(html).toContain('需求调研')
    expect(deps.success).toHaveBeenCalledWith('打印窗口已打开')
    expect(state.exporting).toBe(false)
  })

  it.each([
    ['no', null],
    ['a removed', document.createElement('div')],
  ])('with %s chart container warns "甘特图未加载" and opens no frame', (_what, container) => {
    const { deps, output } = setup({}, container)
    output.print_pages(plan(), context)
    expect(deps.warning).toHaveBeenCalledWith('甘特图未加载')
    expect(deps.open_print).not.toHaveBeenCalled()
  })

  it('does not report success when the frame cannot be written', () => {
    const { deps, output } = setup({
      open_print: () => {
        throw new Error('no frame')
      },
    })
    expect(() => output.print_pages(plan(), context)).toThrow('no frame')
    expect(deps.success).not.toHaveBeenCalled()
  })
})
