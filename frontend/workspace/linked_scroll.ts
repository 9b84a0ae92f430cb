// The task list and the chart scroll together vertically, row by row: the
// list's rows have their own heights, the chart's are all ROW_HEIGHT, so
// the two are matched on the fractional row at the top of each view
// (row_position). A scroll set on one pane from the other is not echoed back.

import { onBeforeUnmount, watch, type Ref } from 'vue'
import { ROW_HEIGHT } from '@chart/rows'
import { position_top, row_position } from './list_window'

export function use_linked_scroll(
  list: Ref<HTMLElement | null>,
  chart: () => HTMLElement | null,
  offsets: () => readonly number[],
): void {
  // The scroll top each pane was last given from the other, until it reports it.
  const given = new WeakMap<HTMLElement, number>()

  function give(el: HTMLElement, top: number): void {
    if (Math.abs(el.scrollTop - top) < 1) return
    el.scrollTop = top
    given.set(el, el.scrollTop)
  }

  /** Whether the element's scroll event is the echo of one it was given. */
  function echo(el: HTMLElement): boolean {
    const top = given.get(el)
    given.delete(el)
    return top !== undefined && Math.abs(el.scrollTop - top) < 1
  }

  function list_scrolled(): void {
    const from = list.value
    const to = chart()
    if (!from || !to || echo(from)) return
    give(to, row_position(offsets(), from.scrollTop) * ROW_HEIGHT)
  }

  function chart_scrolled(): void {
    const from = chart()
    const to = list.value
    if (!from || !to || echo(from)) return
    give(to, position_top(offsets(), from.scrollTop / ROW_HEIGHT))
  }

  const attached: [HTMLElement, () => void][] = []
  function detach(): void {
    for (const [el, listener] of attached.splice(0)) el.removeEventListener('scroll', listener)
  }
  watch(
    () => [list.value, chart()] as const,
    ([l, c]) => {
      detach()
      if (!l || !c) return
      l.addEventListener('scroll', list_scrolled, { passive: true })
      c.addEventListener('scroll', chart_scrolled, { passive: true })
      attached.push([l, list_scrolled], [c, chart_scrolled])
    },
    { immediate: true, flush: 'post' },
  )
  onBeforeUnmount(detach)
}
