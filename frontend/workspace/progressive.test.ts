import { describe, expect, it } from 'vitest'
import { defineComponent, h, nextTick, ref } from 'vue'
import { mount } from '@vue/test-utils'
import { FIRST_ROWS, ROWS_PER_FRAME, use_progressive_limit } from './progressive'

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
