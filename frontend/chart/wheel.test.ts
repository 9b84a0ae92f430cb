import { describe, expect, it } from 'vitest'
import { wheel_intent, wheel_pixels } from './wheel'

describe('wheel_intent', () => {
  it.each([
    // ctrl, shift, beside the table → intent
    [false, false, false, 'zoom'],
    [true, false, false, 'zoom'],
    [false, true, false, 'sideways'],
    [false, false, true, 'scroll'],
    [true, false, true, 'zoom'],
    [false, true, true, 'sideways'],
    [true, true, true, 'sideways'],
  ] as const)('ctrl %s, shift %s, scrolling wheel %s → %s', (ctrl, shift, scrolls, intent) => {
    expect(wheel_intent({ ctrl, shift }, scrolls)).toBe(intent)
  })
})

describe('wheel_pixels', () => {
  it.each([
    [120, 0, 500, 120],
    [3, 1, 500, 120],
    [-1, 2, 500, -500],
  ])('%s in mode %s with a %s px page → %s px', (delta, mode, page, px) => {
    expect(wheel_pixels(delta, mode, page)).toBe(px)
  })
})
