import { describe, expect, it } from 'vitest'
import { outside_view, visible_rows } from './render_scope'

describe('visible_rows', () => {
  it.each([
    // scroll top, view height, rows → first, end
    [0, 700, 500, 0, 15], // rows 0..13 reach into view (36 + 50 × 14 > 700)
    [0, 700, 5, 0, 5],
    [1000, 700, 500, 18, 35],
    [24_336, 700, 500, 485, 500], // scrolled to the end
    [0, 0, 0, 0, 0],
  ])(
    'scrolled to %i with %i px in view of %i rows: rows %i to %i',
    (top, height, count, first, end) => {
      expect(visible_rows(top, height, count)).toEqual({ first, end })
    },
  )
})

describe('outside_view', () => {
  it('keeps the chart, its ancestors and the page head; drops the rest of the page and rows out of view', () => {
    document.head.innerHTML = '<link rel="stylesheet" href="/app.css">'
    document.body.innerHTML = `
      <div class="layout">
        <aside class="sidebar"><a>仪表盘</a></aside>
        <div class="task-panel"><div class="task-row">A</div></div>
        <div class="gantt-wrapper"><div class="gantt-container">
          <div class="gantt-header"><div class="gantt-header-cell"></div></div>
          ${'<div class="gantt-row"><div class="gantt-bar"></div></div>'.repeat(40)}
        </div></div>
      </div>`
    const container = document.querySelector<HTMLElement>('.gantt-container')!
    Object.defineProperty(container, 'clientHeight', { value: 700 })
    container.scrollTop = 1000 // happy-dom keeps it as set
    const skip = outside_view(container)
    const rows = [...container.querySelectorAll('.gantt-row')]
    const bar = (i: number) => rows[i]!.firstElementChild!

    expect(skip(document.head.firstElementChild!)).toBe(false)
    expect(skip(document.querySelector('.layout')!)).toBe(false)
    expect(skip(document.querySelector('.gantt-wrapper')!)).toBe(false)
    expect(skip(document.querySelector('.sidebar')!)).toBe(true)
    expect(skip(document.querySelector('.task-panel')!)).toBe(true)
    expect(skip(document.querySelector('.gantt-header-cell')!)).toBe(false)
    const { first, end } = { first: 18, end: 35 }
    expect([skip(rows[first - 1]!), skip(bar(first - 1))]).toEqual([false, true])
    expect([skip(rows[first]!), skip(bar(first))]).toEqual([false, false])
    expect([skip(rows[end - 1]!), skip(bar(end - 1))]).toEqual([false, false])
    expect(skip(rows[end]!)).toBe(true)
  })

  it("goes by the rows' places when the chart leaves far rows out", () => {
    // Rows 10 to 49 drawn, below 360 px of padding.
    const drawn = Array.from(
      { length: 40 },
      (_, k) => `<div class="gantt-row" data-row="${k + 10}"><div class="gantt-bar"></div></div>`,
    )
    document.body.innerHTML = `<div class="gantt-container"><div class="gantt-rows">${drawn.join('')}</div></div>`
    const container = document.querySelector<HTMLElement>('.gantt-container')!
    Object.defineProperty(container, 'clientHeight', { value: 700 })
    container.scrollTop = 1000
    const skip = outside_view(container)
    const row = (place: number) => container.querySelector(`[data-row="${place}"]`)!

    expect([skip(row(17)), skip(row(17).firstElementChild!)]).toEqual([false, true])
    expect([skip(row(18)), skip(row(18).firstElementChild!)]).toEqual([false, false])
    expect(skip(row(34))).toBe(false)
    expect(skip(row(35))).toBe(true)
  })
})
