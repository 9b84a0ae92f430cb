// What the mouse wheel does over the chart. Beside the card list the plain
// wheel zooms; beside the task table, whose rows scroll with the chart's,
// the plain wheel scrolls and Ctrl+wheel zooms. Shift scrolls sideways in
// both.

export type WheelIntent = 'zoom' | 'sideways' | 'scroll'

export interface WheelKeys {
  /** Ctrl, or ⌘ on a Mac keyboard. */
  ctrl: boolean
  shift: boolean
}

export function wheel_intent(keys: WheelKeys, wheel_scrolls: boolean): WheelIntent {
  if (keys.shift) return 'sideways'
  if (!wheel_scrolls || keys.ctrl) return 'zoom'
  return 'scroll'
}

/** Lines and pages of a wheel step, in pixels. */
export const WHEEL_LINE = 40

export function wheel_pixels(delta: number, mode: number, page: number): number {
  if (mode === 1) return delta * WHEEL_LINE
  if (mode === 2) return delta * page
  return delta
}
