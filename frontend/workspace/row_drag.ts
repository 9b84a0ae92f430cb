// Dragging a list row by its handle onto another row of the same list:
// above or below it, by the half of the row the pointer is over. The pointer
// is followed on the window, a line shows where the row would land (none
// where it may not), and the drop is handed on; nothing is sent while the
// pointer moves.

import { onBeforeUnmount, shallowRef, type Ref } from 'vue'
import type { DropSide } from './outline'

/** The drop line, in the window's coordinates. */
export interface DropLine {
  top: number
  left: number
  width: number
}

export interface RowDragHost {
  /** Whether a drop there would move the row. */
  accepts(id: number, target: number, side: DropSide): boolean
  drop(id: number, target: number, side: DropSide): void
}

const ROWS = '.task-item[data-id], .grid-row[data-id]'
const DRAGGED = 'row-dragged'

export function use_row_drag(container: Ref<HTMLElement | null>, host: RowDragHost) {
  const line = shallowRef<DropLine | null>(null)
  let dragged: { id: number; row: HTMLElement } | null = null
  let over: { target: number; side: DropSide } | null = null

  function start(event: PointerEvent): void {
    const handle = (event.target as Element | null)?.closest?.('.row-handle')
    const row = handle?.closest(ROWS) as HTMLElement | null
    if (!row || event.button !== 0) return
    // No text selection and no click on the row underneath.
    event.preventDefault()
    event.stopPropagation()
    dragged = { id: Number(row.dataset.id), row }
    row.classList.add(DRAGGED)
    window.addEventListener('pointermove', move)
    window.addEventListener('pointerup', end, { once: true })
  }

  function move(event: PointerEvent): void {
    if (!dragged) return
    const row = document.elementFromPoint(event.clientX, event.clientY)?.closest(ROWS) as
      HTMLElement | null | undefined
    if (!row || !container.value?.contains(row)) {
      over = null
      line.value = null
      return
    }
    const box = row.getBoundingClientRect()
    const side: DropSide = event.clientY < box.top + box.height / 2 ? 'above' : 'below'
    const target = Number(row.dataset.id)
    if (over?.target === target && over.side === side) return
    over = host.accepts(dragged.id, target, side) ? { target, side } : null
    line.value = over
      ? { top: side === 'above' ? box.top : box.bottom, left: box.left, width: box.width }
      : null
  }

  function stop(): void {
    window.removeEventListener('pointermove', move)
    window.removeEventListener('pointerup', end)
    dragged?.row.classList.remove(DRAGGED)
    dragged = null
    over = null
    line.value = null
  }

  function end(): void {
    const id = dragged?.id
    const place = over
    stop()
    if (id !== undefined && place) host.drop(id, place.target, place.side)
  }

  onBeforeUnmount(stop)
  return { line, start }
}
