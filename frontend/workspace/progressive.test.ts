import { describe, expect, it } from 'vitest'
import { defineComponent, h, nextTick, ref } from 'vue'
import { mount } from '@vue/test-utils'
import {
  FIRST_ROWS,
  ROWS_PER_FRAME,
  frames_after_paint,
  use_progressive_limit,
} from './progressive'

function setup(initial: number) {
  const length = ref(initial)
  const queued: (() => void)[] = []
  const frames = {
    request: (cb: () => void) => queued.push(cb),
    cancel: () => {},
  }
  let limit!: { value: number }
  mount(
    defineComponent({
      setup() {
        limit = use_progressive_limit(() => length.value, frames)
        return () => h('div')
      },
    }),
  )
  const frame = () => queued.shift()?.()
  return { length, limit, frame, queued }
}

describe('use_progressive_limit', () => {
  it('draws the first rows at once and the rest one chunk per frame', () => {
    const { limit, frame, queued } = setup(FIRST_ROWS + ROWS_PER_FRAME + 10)
    expect(limit.value).toBe(FIRST_ROWS)
    frame()
    expect(limit.value).toBe(FIRST_ROWS + ROWS_PER_FRAME)
    frame()
    expect(limit.value).toBe(FIRST_ROWS + ROWS_PER_FRAME + 10)
    expect(queued).toHaveLength(0)
  })

  it('draws a shorter list whole and keeps drawn rows when it grows', async () => {
    const { length, limit, frame } = setup(1000)
    frame()
    length.value = 100
    await nextTick()
    expect(limit.value).toBe(100)
    length.value = 30
    await nextTick()
    expect(limit.value).toBe(FIRST_ROWS)
    length.value = 500
    await nextTick()
    expect(limit.value).toBe(FIRST_ROWS)
    frame()
    expect(limit.value).toBe(FIRST_ROWS + ROWS_PER_FRAME)
  })
})

describe('frames_after_paint', () => {
  // Animation frames by hand: a callback asked for during a frame runs in the next.
  function setup_frames() {
    let last = 0
    const queued = new Map<number, () => void>()
    const frames = frames_after_paint(
      (callback) => (queued.set(++last, callback), last),
      (handle) => queued.delete(handle),
    )
    const frame = () => {
      const now = [...queued.values()]
      queued.clear()
      now.forEach((callback) => callback())
    }
    return { frames, frame, queued }
  }

  it('runs a request from outside a frame one frame late, one from a callback in the next', () => {
    const { frames, frame } = setup_frames()
    const log: string[] = []
    frames.request(() => {
      log.push('first')
      frames.request(() => log.push('second'))
    })
    frame()
    expect(log).toEqual([])
    frame()
    expect(log).toEqual(['first'])
    frame()
    expect(log).toEqual(['first', 'second'])
  })

  it.each([0, 1])('cancels a request after %i frames', (passed) => {
    const { frames, frame, queued } = setup_frames()
    const log: string[] = []
    const handle = frames.request(() => log.push('run'))
    for (let k = 0; k < passed; k++) frame()
    frames.cancel(handle)
    frame()
    frame()
    expect(log).toEqual([])
    expect(queued.size).toBe(0)
  })
})
