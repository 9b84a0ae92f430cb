// The scrolled view of a scrolling element, kept current from its scroll
// events and size changes: what the drawn windows of the chart and the task
// list follow. Only the scroll offsets and the client size are read.

import { onBeforeUnmount, onMounted, shallowRef, type Ref, type ShallowRef } from 'vue'
import type { View } from './view_window'

export function use_scrolled_view(element: Ref<HTMLElement | null>): ShallowRef<View> {
  const view = shallowRef<View>({ top: 0, left: 0, width: 0, height: 0 })
  const scrolled = (): void => {
    const el = element.value
    if (el) view.value = { ...view.value, top: el.scrollTop, left: el.scrollLeft }
  }
  let resize_observer: ResizeObserver | null = null

  onMounted(() => {
    const el = element.value!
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
  })
  onBeforeUnmount(() => {
    resize_observer?.disconnect()
    element.value?.removeEventListener('scroll', scrolled)
  })
  return view
}
