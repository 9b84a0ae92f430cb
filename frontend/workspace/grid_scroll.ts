// The task table and the chart share one vertical scroll: the chart's. The
// table's body shows no scroll bar of its own; it is set to the chart's scroll
// top as the chart scrolls (both bands of rows start under headers of one
// height, so equal scroll tops put each row beside its bar), and the wheel
// over the table scrolls the chart. The chart's view is what the table's
// drawn rows follow, so both panes draw the same rows.

import { onBeforeUnmount, shallowRef, watch, type Ref, type ShallowRef } from 'vue'
import type { View } from '@chart/view_window'
import { wheel_pixels } from '@chart/wheel'

export interface SharedScroll {
  /** The chart's scrolled view, in its content's pixels (header included). */
  view: ShallowRef<View>
  /** The wheel over the table: vertical steps scroll the chart, sideways the table. */
  wheel(event: WheelEvent): void
  /** Scrolls the chart (and so the table) to a scroll top. */
  scroll_to(top: number): void
}

export function use_shared_scroll(
  body: Ref<HTMLElement | null>,
  sideways: Ref<HTMLElement | null>,
  chart: () => HTMLElement | null,
): SharedScroll {
  const view = shallowRef<View>({ top: 0, left: 0, width: 0, height: 0 })

  // The scroll top last given to the body: a body found elsewhere was scrolled
  // on its own (a touch pan, say), and the chart is brought along.
  let followed = 0
  function follow(): void {
    const from = chart()
    if (!from) return
    const top = from.scrollTop
    const to = body.value
    followed = top
    if (to && to.scrollTop !== top) to.scrollTop = top
    const v = view.value
    if (v.top !== top || v.width !== from.clientWidth || v.height !== from.clientHeight) {
      view.value = { top, left: 0, width: from.clientWidth, height: from.clientHeight }
    }
  }

  function lead(): void {
    const from = chart()
    const to = body.value
    if (!from || !to || to.scrollTop === followed) return
    // Short of the chart's top only because the body ends there: nothing to bring.
    if (to.scrollTop < followed && to.scrollTop >= to.scrollHeight - to.clientHeight - 1) return
    from.scrollTop = to.scrollTop
  }

  let resize_observer: ResizeObserver | null = null
  let attached: HTMLElement | null = null
  let led: HTMLElement | null = null
  function detach(): void {
    attached?.removeEventListener('scroll', follow)
    led?.removeEventListener('scroll', lead)
    resize_observer?.disconnect()
    attached = led = null
  }
  watch(
    () => [chart(), body.value] as const,
    ([el, own]) => {
      detach()
      if (!el) return
      attached = el
      el.addEventListener('scroll', follow, { passive: true })
      if (own) {
        led = own
        own.addEventListener('scroll', lead, { passive: true })
      }
      if (typeof ResizeObserver !== 'undefined') {
        resize_observer = new ResizeObserver(follow)
        resize_observer.observe(el)
      }
      follow()
    },
    { immediate: true, flush: 'post' },
  )
  onBeforeUnmount(detach)

  function wheel(event: WheelEvent): void {
    const el = chart()
    if (!el) return
    event.preventDefault()
    const dy = wheel_pixels(event.deltaY, event.deltaMode, el.clientHeight)
    const dx = wheel_pixels(event.deltaX, event.deltaMode, el.clientWidth)
    const across = sideways.value
    if (event.shiftKey) {
      if (across) across.scrollLeft += dy || dx
      return
    }
    el.scrollTop += dy
    if (across && dx) across.scrollLeft += dx
    follow()
  }

  function scroll_to(top: number): void {
    const el = chart()
    if (!el) return
    el.scrollTop = top
    follow()
  }

  return { view, wheel, scroll_to }
}
