import { describe, expect, it } from 'vitest'
import { create_row_hover, LINKED_HOVER } from './row_hover'

function page(): HTMLElement {
  const root = document.createElement('div')
  root.innerHTML = `
    <div class="task-list">
      <div class="task-item" data-id="1"><span class="name">甲</span></div>
      <div class="task-item" data-id="2"><span class="name">乙</span></div>
      <div class="links" data-id="1"></div>
    </div>
    <div class="gantt-rows">
      <div class="gantt-row" data-id="1"><div class="gantt-bar"></div></div>
      <div class="gantt-row" data-id="2"><div class="gantt-bar"></div></div>
    </div>`
  return root
}

const banded = (root: HTMLElement) =>
  [...root.querySelectorAll(`.${LINKED_HOVER}`)].map(
    (e) => `${e.className}#${(e as HTMLElement).dataset.id}`,
  )

describe('the row under the pointer', () => {
  it('bands the list row and the chart row of one task, and nothing else', () => {
    const root = page()
    const hover = create_row_hover(() => root)
    const over = (css: string) =>
      hover.over({ target: root.querySelector(css) } as unknown as Event)

    over('.task-item[data-id="1"] .name')
    expect(banded(root)).toEqual([`task-item ${LINKED_HOVER}#1`, `gantt-row ${LINKED_HOVER}#1`])
    expect(hover.current()).toBe(1)

    over('.gantt-row[data-id="2"] .gantt-bar')
    expect(banded(root)).toEqual([`task-item ${LINKED_HOVER}#2`, `gantt-row ${LINKED_HOVER}#2`])

    // Outside any row, and out of the panes, nothing stays banded.
    over('.gantt-rows')
    expect(banded(root)).toEqual([])
    over('.task-item[data-id="1"]')
    hover.leave()
    expect(banded(root)).toEqual([])
    expect(hover.current()).toBeNull()
  })
})
