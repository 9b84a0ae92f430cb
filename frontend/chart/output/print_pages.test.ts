import { describe, expect, it } from 'vitest'
import { format_day, parse_day } from '@calendar/days'
import { build_paged_document, sheet_drawings, type PrintTask } from './print_pages'
import { plan_print } from './print_plan'
import { default_print_settings, type PrintSettings } from './print_settings'

// Sixty tasks, two days apart, five days long, from 2026-03-02; one milestone.
const TASKS: PrintTask[] = Array.from({ length: 60 }, (_, i) => ({
  id: i + 1,
  name: i === 0 ? '<b>甘特</b> & 行页' : `任务${i + 1}`,
  start_date: format_day(parse_day('2026-03-02') + 2 * i),
  end_date: format_day(parse_day('2026-03-06') + 2 * i),
  progress: 50,
  status: i % 2 ? 'in_progress' : 'delayed',
  color: null,
  is_milestone: i === 5,
  assignee_name: '李四',
  // Row 2 follows row 1; row 29 (on the second page row) follows row 19.
  dependencies: i === 2 ? [2] : i === 29 ? [20] : [],
}))

/** Month scale at full size: 48 days and 22 rows a page on A4 landscape. */
const MONTHS: Partial<PrintSettings> = { time_scale: 'month', scaling: 'fixed', percent: 100 }

function printed(changes: Partial<PrintSettings>, critical = new Set([2]), arrows = false) {
  const { plan, ctx } = plan_of(changes, critical, arrows)
  const html = build_paged_document(plan, ctx)
  const doc = new DOMParser().parseFromString(html, 'text/html')
  return { plan, html, doc, sheets: [...doc.querySelectorAll('.sheet')] }
}

function plan_of(changes: Partial<PrintSettings>, critical: Set<number>, arrows: boolean) {
  const plan = plan_print(
    { ...default_print_settings(), time_scale: 'day', ...changes },
    {
      all: TASKS,
      filtered: TASKS,
      selected_ids: [],
      screen_scale: 'week',
      screen_zoom: 1,
      visible_days: null,
    },
  )
  const ctx = {
    project_name: '官网 <改版>',
    print_time: '2026/3/5 09:05:07',
    today: parse_day('2026-03-10'),
    is_critical: (t: PrintTask) => critical.has(t.id),
    ghost_of: (t: PrintTask) =>
      t.id === 1 ? { start_date: '2026-03-01', end_date: '2026-03-03' } : undefined,
    arrows,
  }
  return { plan, ctx }
}

const texts = (root: Element, selector: string) =>
  [...root.querySelectorAll(selector)].map((e) => e.textContent)

describe('the paged print document', () => {
  it('tiles the plan: an overview, then every page with header, columns, position and legend', () => {
    const { plan, doc, sheets } = printed({ ...MONTHS, columns: ['assignee'] })
    const grid = plan.grid
    expect([grid.columns, grid.rows]).toEqual([3, 3])
    expect(sheets).toHaveLength(1 + 9)
    expect(texts(doc.body, '.position')).toEqual([
      '总览 · 3 × 3 / 共 9 页',
      ...grid.pages.map((p) => `第 ${p.row + 1} 行 · 第 ${p.column + 1} 列 / 共 9 页`),
    ])
    expect(sheets[0]!.querySelectorAll('.overview-number')).toHaveLength(9)

    for (const [i, page] of grid.pages.entries()) {
      const sheet = sheets[i + 1]!
      const svg = sheet.querySelector('.sheet-body svg')!
      const all = texts(svg, 'text')
      // Header and columns repeated on every page; the header names the month in its middle.
      const month = format_day(plan.first_day + Math.floor((page.first_day + page.end_day) / 2))
        .slice(0, 7)
        .split('-')
        .map(Number)
      expect(all).toEqual(
        expect.arrayContaining(['任务名称', '负责人', `${month[0]}年${month[1]}月`]),
      )
      // The rows of this page row, each named in the name column, and no other.
      const names = TASKS.slice(page.first_row, page.end_row).map((t) => t.name)
      for (const name of TASKS.map((t) => t.name)) {
        expect(all.includes(name)).toBe(names.includes(name))
      }
      expect(texts(sheet, 'h1')).toEqual(['澜序智能 · 官网 <改版> · 甘特图'])
      expect(sheet.querySelector('h1 svg.mark')?.getAttribute('aria-label')).toBe('📊')
      expect(texts(sheet, '.subtitle')).toEqual(['打印时间: 2026/3/5 09:05:07'])
      expect(texts(sheet, '.legend span')).toEqual([
        '待启动',
        '推进中',
        '已闭环',
        '已逾期',
        '里程碑',
        '关键路径',
        '基线',
        '今天',
      ])
      // Scaled by its view box: text stays text at the page's scale.
      const [, , w] = svg.getAttribute('viewBox')!.split(' ').map(Number)
      expect(Number(svg.getAttribute('width')) / w!).toBeCloseTo(grid.scale, 2)
    }
  })

  it('draws the same sheets as whole-page pictures for the desktop PDF', () => {
    const changes = { ...MONTHS, columns: ['assignee' as const] }
    const { plan, ctx } = plan_of(changes, new Set([2]), true)
    const { html, sheets } = printed(changes, new Set([2]), true)
    const [, width, height] = /\.sheet \{ width: (\d+)px; height: (\d+)px;/.exec(html)!
    const drawings = [...sheet_drawings(plan, ctx)].map(
      (svg) => new DOMParser().parseFromString(svg, 'image/svg+xml').documentElement,
    )
    expect(drawings).toHaveLength(sheets.length)
    for (const [i, drawing] of drawings.entries()) {
      const sheet = sheets[i]!
      const all = texts(drawing, 'text')
      // Title, position, subtitle and legend as the sheet has them, and its body's every text.
      expect(all.slice(0, 3)).toEqual([
        ...texts(sheet, 'h1'),
        ...texts(sheet, '.position'),
        ...texts(sheet, '.subtitle'),
      ])
      expect(all.slice(-8)).toEqual(texts(sheet, '.legend span'))
      const body = i === 0 ? texts(sheet, '.overview-number') : texts(sheet, '.sheet-body text')
      expect(all.slice(3, -8)).toEqual(body)
      // The sheet's size, within the printable area.
      expect([drawing.getAttribute('width'), drawing.getAttribute('height')]).toEqual([
        width,
        height,
      ])
    }
  })

  it('draws bars in their colours, the milestone, the ghost, the critical row and today', () => {
    const { sheets } = printed(MONTHS)
    const first = sheets[1]!.querySelector('.sheet-body svg')!
    const fills = [...first.querySelectorAll('rect[rx="4"]')].map((r) => r.getAttribute('fill'))
    expect(new Set(fills)).toEqual(new Set(['#ef4444', '#3b82f6']))
    expect(first.querySelector('polygon')!.getAttribute('fill')).toBe('#f59e0b')
    expect(first.querySelectorAll('rect[stroke-dasharray]')).toHaveLength(1)
    expect(first.querySelectorAll('rect[fill="#fef2f2"]').length).toBeGreaterThan(0)
    expect(first.querySelectorAll('[stroke="#dc2626"]')).toHaveLength(1)
    expect(first.querySelectorAll('line[stroke="#ef4444"]')).toHaveLength(1)
  })

  it('draws a summary as a dark bracket, not as a bar', () => {
    const tasks: PrintTask[] = [
      { ...TASKS[1]!, id: 1, is_summary: true },
      { ...TASKS[2]!, id: 2 },
    ]
    const plan = plan_print(
      { ...default_print_settings(), ...MONTHS },
      {
        all: tasks,
        filtered: tasks,
        selected_ids: [],
        screen_scale: 'week',
        screen_zoom: 1,
        visible_days: null,
      },
    )
    const html = build_paged_document(plan, {
      project_name: '分组',
      print_time: '',
      today: parse_day('2026-03-10'),
      is_critical: () => false,
      ghost_of: () => undefined,
      arrows: false,
    })
    const svg = new DOMParser().parseFromString(html, 'text/html').querySelector('.sheet-body svg')!
    expect(svg.querySelectorAll('path[fill="#1e293b"]')).toHaveLength(1)
    expect(svg.querySelectorAll('rect[rx="4"]')).toHaveLength(1)
  })

  it('draws the arrows while they are shown, across page rows', () => {
    expect(printed(MONTHS).doc.querySelectorAll('path')).toHaveLength(0)
    const { plan, sheets } = printed(MONTHS, new Set(), true)
    const with_arrows = plan.grid.pages.filter(
      (_, i) => sheets[i + 1]!.querySelectorAll('path').length > 0,
    )
    // Row 1 → 2 on the first page; row 19 → 29 from the first page across the
    // second, turning down the second and on to the page below it.
    expect(with_arrows.map((p) => [p.row, p.column])).toEqual([
      [0, 0],
      [0, 1],
      [1, 1],
    ])
    const first = sheets[1]!.querySelectorAll('path')
    expect([...first].map((p) => p.getAttribute('stroke'))).toEqual(['#6366f1', '#6366f1'])
    expect(sheets[1]!.querySelectorAll('polygon[fill="#6366f1"]')).toHaveLength(1)
  })

  it('has one page without an overview, with @page size and margins, names escaped', () => {
    const { html, doc, sheets } = printed({
      paper: 'A3',
      orientation: 'portrait',
      margins_mm: { top: 12, right: 8, bottom: 12, left: 8 },
      scaling: 'fixed',
      percent: 20,
      range: 'dates',
      from: '2026-03-01',
      to: '2026-03-20',
    })
    expect(sheets).toHaveLength(1)
    expect(html).toContain('@page { size: 297mm 420mm; margin: 12mm 8mm 12mm 8mm; }')
    expect(html).toContain('print-color-adjust: exact')
    expect(doc.title).toBe('甘特图打印 - 官网 <改版>')
    expect(doc.querySelectorAll('svg b')).toHaveLength(0)
    expect(texts(sheets[0]!, 'text')).toContain('<b>甘特</b> & 行页')
  })
})
