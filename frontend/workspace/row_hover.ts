// The row under the pointer, banded in the list and in the chart together.
// One id is kept, and the class is set on the elements that show that task
// directly in the page, so a move of the pointer draws no row again.

/** Rows that show a task: the card, the table row and the chart row. */
const ROWS = '.task-item[data-id], .grid-row[data-id], .gantt-row[data-id]'

export const LINKED_HOVER = 'linked-hover'

export function create_row_hover(root: () => ParentNode | null | undefined) {
  let id: string | null = null

  function mark(on: boolean): void {
    if (id === null) return
    const scope = root()
    if (!scope) return
    for (const el of scope.querySelectorAll(`[data-id="${id}"]`)) {
      if (el.matches(ROWS)) el.classList.toggle(LINKED_HOVER, on)
    }
  }

  function set(next: string | null): void {
    if (next === id) return
    mark(false)
    id = next
    mark(true)
  }

  return {
    /** The pointer entered an element: the row it lies in, if any, is banded. */
    over(event: Event): void {
      const row = (event.target as Element | null)?.closest?.(ROWS) as HTMLElement | null
      set(row?.dataset.id ?? null)
    },
    /** The pointer left the panes. */
    leave(): void {
      set(null)
    },
    /** The id of the banded task, if any. */
    current: (): number | null => (id === null ? null : Number(id)),
  }
}
