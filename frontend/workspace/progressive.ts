// Progressive drawing of a long list: the first rows are drawn at once and
// the rest follow in chunks, one chunk per animation frame, so a large
// project is on screen and usable right after it arrives.

import { onBeforeUnmount, ref, watch, type Ref } from 'vue'

export const FIRST_ROWS = 60
export const ROWS_PER_FRAME = 150

export interface FrameScheduler {
  request: (callback: () => void) => number
  cancel: (handle: number) => void
}

/**
 * Animation frames, except that a request made outside a frame callback waits
 * one frame more. A frame callback asked for while a list arrives runs before
 * that frame is painted, so the first chunk would be drawn together with the
 * first rows and hold back their frame.
 */
export function frames_after_paint(
  request: (callback: () => void) => number = (callback) => requestAnimationFrame(callback),
  cancel: (handle: number) => void = (handle) => cancelAnimationFrame(handle),
): FrameScheduler {
  let in_frame = false
  let last = 0
  // Our handle → the frame request currently standing for it.
  const standing = new Map<number, number>()
  return {
    request(callback) {
      const handle = ++last
      const run = () => {
        standing.delete(handle)
        in_frame = true
        try {
          callback()
        } finally {
          in_frame = false
        }
      }
      standing.set(handle, request(in_frame ? run : () => standing.set(handle, request(run))))
      return handle
    },
    cancel(handle) {
      const id = standing.get(handle)
      if (id === undefined) return
      standing.delete(handle)
      cancel(id)
    },
  }
}

const animation_frames = frames_after_paint()

/** How many of `length()` rows to draw now; grows each frame until all are drawn. */
export function use_progressive_limit(
  length: () => number,
  frames: FrameScheduler = animation_frames,
): Ref<number> {
  const limit = ref(FIRST_ROWS)
  let pending: number | null = null

  function grow(): void {
    pending = null
    limit.value = Math.min(length(), limit.value + ROWS_PER_FRAME)
    if (limit.value < length()) pending = frames.request(grow)
  }

  watch(
    length,
    (n) => {
      // A shorter list draws whole at once; a longer one keeps what is drawn
      // and adds the rest frame by frame.
      if (n <= limit.value) limit.value = Math.max(FIRST_ROWS, n)
      else if (pending === null) pending = frames.request(grow)
    },
    { immediate: true },
  )

  onBeforeUnmount(() => {
    if (pending !== null) frames.cancel(pending)
  })
  return limit
}
