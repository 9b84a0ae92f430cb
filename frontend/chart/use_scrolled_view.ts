// The scrolled view of a scrolling element, kept current from its scroll
// events and size changes: what the drawn windows of the chart and the task
// list follow. Only the scroll offsets and the client size are read. An
// element drawn later, or drawn again, is followed from then on.

import { onBeforeUnmount, shallowRef, watch, type Ref, type ShallowRef } from 'vue'
import type { View } from './view_window'

export function use_scrolled_view(element: Ref<HTMLElement | null>): ShallowRef<View> {
  const view = shallowRef<View>({ top: 0, left: 0, width: 0, height: 0 })
  const scrolled = (): void => {
    const el = element.value
    if (el) view.value = { ...view.value, top: el.scrollTop, left: el.scrollLeft }
  }
  let resize_observer: ResizeObserver | null = null
  let followed: HTMLElement | null = null

  function release(): void {
    resize_observer?.disconnect()
    resize_observer = null
    followed?.removeEventListener('scroll', scrolled)
    followed = null
  }

  watch(
    element,
    (el) => {
      if (el === followed) return
      release()
      if (!el) return
      followed = el
      view.value = {
        top: el.scrollTop,
        left: el.scrollLeft,
        width: el.clientWidth,
        height: el.clientHeight,
      }
      el.addEventListener('scroll', scrolled, { passive: true })
      if (typeof ResizeObserver !== 'undefined') {
        resize_observer = new ResizeObserver(([entry]) => {
          if (!entry) return
          const { width, height } = entry.contentRect
          view.value = { ...view.value, width, height }
        })
        resize_observer.observe(el)
      }
    },
    { immediate: true, flush: 'post' },
  )
  onBeforeUnmount(release)
  return view
}
