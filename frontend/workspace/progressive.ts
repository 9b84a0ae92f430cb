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

const animation_frames: FrameScheduler = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
}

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
