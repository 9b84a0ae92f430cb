import { describe, expect, it } from 'vitest'
import { fit_rules, fit_to_page_width, print_arrow_path, print_copy, print_y } from './print_copy'

describe('arrows on the printed rows', () => {
  it.each([
    [17, 13], // centre of row 0
    [67, 41], // centre of row 1
    [50 * 9 + 17, 28 * 9 + 13],
    [-8, -1], // top of a self-loop on row 0
  ])('overlay y %d prints at %d', (y, printed) => {
    expect(print_y(y)).toBe(printed)
  })

  it.each([
    ['M 120 17 L 138 17 L 138 67 L 120 67', 'M 120 13 L 138 13 L 138 41 L 120 41'],
    [
      'M 10.5 117 L 30 117 L 30 92 L 5 92 L 5 117 L 25 117',
      'M 10.5 69 L 30 69 L 30 55 L 5 55 L 5 69 L 25 69',
    ],
    ['M 0 67 L 0.5 67 L 0.5 17', 'M 0 41 L 0.5 41 L 0.5 13'],
  ])('%s becomes %s', (d, printed) => {
    expect(print_arrow_path(d)).toBe(printed)
  })
})

/** A chart container as the chart draws it: inline placement on every child. */
function chart_fixture(): HTMLElement {
  const host = document.createElement('div')
  host.innerHTML = `
    <div class="gantt-container" style="overflow: auto; position: relative;">
      <div class="gantt-content" style="width: 360px;">
        <div class="gantt-header" style="width: 360px;">
          <div class="gantt-header-cell" style="width: 36px;"><span class="unit-primary">3/11</span></div>
        </div>
        <div class="today-line" style="left: 90px;"></div>
        <div class="gantt-row is-critical-path" style="height: 50px;">
          <div class="gantt-bar-baseline" style="left: 36px; width: 72px; top: 24px;"></div>
          <div class="gantt-bar" style="left: 72px; width: 108px; top: 7px; background: #3b82f6;">
            <span class="bar-label">设计 &lt;稿&gt;</span><span class="bar-pct">40%</span>
          </div>
        </div>
        <div class="gantt-row" style="height: 50px;">
          <div class="gantt-bar gantt-bar-milestone" style="left: 216px; width: 36px;"></div>
          <div class="bar-side-label" style="left: 256px; max-width: 104px;">
            <span class="milestone-marker">◆</span><span class="bar-label">上线</span><span class="bar-pct">0%</span>
          </div>
        </div>
        <svg class="dependency-svg" width="360" height="120" style="position: absolute; left: 0; top: 36px;">
          <path class="dep-arrow" d="M 180 17 L 198 17 L 198 67 L 216 67"></path>
        </svg>
      </div>
    </div>`
  return host.firstElementChild as HTMLElement
}

describe('print_copy', () => {
  it('copies the whole chart laid out in full and leaves the live chart alone', () => {
    const live = chart_fixture()
    const before = live.outerHTML
    const copy = print_copy(live)

    expect(live.outerHTML).toBe(before)
    expect(copy).not.toBe(live)
    expect(copy.style.overflow).toBe('visible')
    expect(copy.style.position).toBe('static')
    expect(copy.querySelectorAll('.gantt-row')).toHaveLength(2)
    expect(copy.querySelector('.bar-label')!.textContent).toBe('设计 <稿>')
    expect((copy.querySelector('.gantt-bar') as HTMLElement).style.left).toBe('72px')
  })

  it('brings rows, ghosts, the today line and the arrows to the printed geometry', () => {
    const copy = print_copy(chart_fixture())
    const style = (selector: string) => (copy.querySelector(selector) as HTMLElement).style

    expect(style('.gantt-header').height).toBe('36px')
    for (const row of copy.querySelectorAll<HTMLElement>('.gantt-row')) {
      expect(row.style.height).toBe('28px')
    }
    expect(style('.gantt-bar-baseline').top).toBe('19px')
    expect(style('.today-line')).toMatchObject({
      left: '90px',
      top: '36px',
      width: '2px',
      height: '56px',
      position: 'absolute',
    })
    const svg = copy.querySelector('svg.dependency-svg')!
    expect(svg.getAttribute('height')).toBe('76')
    expect((svg as SVGSVGElement).style).toMatchObject({ position: 'absolute', top: '36px' })
    const path = copy.querySelector<SVGPathElement>('path.dep-arrow')!
    expect(path.getAttribute('d')).toBe('M 180 13 L 198 13 L 198 41 L 216 41')
    expect(path.style).toMatchObject({ fill: 'none', strokeDasharray: '6 3' })
    expect(style('.gantt-bar-milestone').backgroundColor).toBe('#f59e0b')
    // Text beside a short bar sits on the printed bar, dark on the white page.
    expect(style('.bar-side-label')).toMatchObject({
      position: 'absolute',
      top: '4px',
      left: '256px',
    })
    expect(style('.bar-side-label .bar-label').getPropertyValue('color')).toBe('#334155')
    expect(style('.bar-side-label .bar-label').getPropertyPriority('color')).toBe('important')
    expect(style('.bar-side-label .milestone-marker').color).toBe('#f59e0b')
  })

  it('copies an empty chart as it is', () => {
    const live = document.createElement('div')
    live.className = 'gantt-container'
    live.innerHTML = '<div class="gantt-empty">添加任务后显示甘特图</div>'
    expect(print_copy(live).textContent).toBe('添加任务后显示甘特图')
  })
})

describe('fit_to_page_width', () => {
  /** The zoom the print rules give a page `page` pixels wide (1 where none applies). */
  function zoom_at(rules: string[], page: number): number {
    let zoom = 1
    for (const rule of rules) {
      const [, band, value] = /max-width: (\d+)px\) \{ \.print-fit \{ zoom: ([\d.]+);/.exec(rule)!
      if (page <= Number(band)) zoom = Number(value)
    }
    return zoom
  }

  it.each([
    [3312, 1047], // three months on A4 landscape
    [3312, 718], // … portrait
    [3312, 4000], // wider paper than the chart: printed at its own size
    [13140, 2169], // a year on A2 landscape
    [500, 161],
  ])('zooms a chart %i px wide onto a page %i px wide, filling it', (width, page) => {
    const printed = width * zoom_at(fit_rules(width), page)
    expect(printed).toBeLessThanOrEqual(page)
    expect(printed).toBeGreaterThanOrEqual(Math.min(width, page * 0.96))
  })

  it('wraps the whole copy with its rules', () => {
    const markup = fit_to_page_width(print_copy(chart_fixture()))
    const host = document.createElement('div')
    host.innerHTML = markup
    expect(host.querySelector('style')!.textContent).toContain(
      '@media print and (max-width: 360px) { .print-fit { zoom: 0.9694; } }',
    )
    const chart = host.querySelector<HTMLElement>('.gantt-container.print-fit')!
    expect(chart.style.width).toBe('360px')
    expect(chart.querySelectorAll('.gantt-row')).toHaveLength(2)
    expect(chart.querySelector('.bar-label')!.textContent).toBe('设计 <稿>')
  })

  it('leaves an empty chart as it is', () => {
    const live = document.createElement('div')
    live.className = 'gantt-container'
    live.innerHTML = '<div class="gantt-empty">添加任务后显示甘特图</div>'
    expect(fit_to_page_width(print_copy(live))).toBe(print_copy(live).outerHTML)
  })
})
