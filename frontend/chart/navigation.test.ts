import { describe, expect, it } from 'vitest'
import { parse_day } from '@calendar/days'
import { fit_left, fit_zoom, reveal_left, today_button_left, today_left } from './navigation'
import { make_timeline } from './scale'

// 2024-03-01 to 2024-03-30 at 36 px a day: 1,080 px of content.
const plan = { origin: parse_day('2024-03-01'), last_day: parse_day('2024-03-30') }
const week = make_timeline('week', 36, plan)

describe('today', () => {
  it.each([
    // today, view width, opening position, the button's position
    ['2024-03-11', 300, 260, 260], // ten days in, a third of the view to its left
    ['2024-03-02', 300, 0, 0], // near the start: not before it
    ['2024-03-29', 300, 780, 780], // near the end: not past it
    ['2024-02-20', 300, null, 0], // before the plan: opens on its start
    ['2024-05-01', 300, null, 780], // after the plan: the button goes to its end
    ['2024-03-11', 2000, 0, 0], // the whole plan fits
  ])('today %s in %s px opens at %s; the button goes to %s', (today, width, open, button) => {
    expect(today_left(week, parse_day(today), width)).toBe(open)
    expect(today_button_left(week, parse_day(today), width)).toBe(button)
  })
})

describe('fit', () => {
  it.each([
    // scale, days, view width, fitted scale and zoom
    ['week', 30, 1080, 'week', 1], // 36 px a day exactly
    ['week', 30, 1079, 'week', 0.9], // one pixel short: the next step down
    ['week', 10, 2000, 'week', 3], // never beyond the largest zoom
    ['day', 30, 600, 'day', 0.4], // 19 px a day at 0.4
    ['week', 120, 1000, 'month', 0.4], // four months fit no week zoom
    ['week', 400, 1000, 'year', 1.9], // a year only by months
    ['week', 1000, 1000, 'year', 0.7],
    ['day', 100000, 1000, 'year', 0.3], // nothing fits: the coarsest view
  ] as const)('%s days %s in %s px: %s at %s', (scale, days, width, fitted, zoom) => {
    expect(fit_zoom(scale, days, width)).toEqual({ scale: fitted, zoom })
  })

  it('scrolls to the fitted range within the plan', () => {
    const part = { origin: parse_day('2024-03-11'), last_day: plan.last_day }
    expect(fit_left(plan, part, { scale: 'week', zoom: 1 })).toBe(360)
    expect(fit_left(plan, plan, { scale: 'month', zoom: 0.3 })).toBe(0)
  })
})

describe('reveal', () => {
  it.each([
    // bar left, bar right, view left, view width, scroll left
    [100, 200, 0, 500, 0], // in view: stays
    [100, 200, 80, 500, 60], // its start hidden: shown with the margin
    [700, 800, 0, 500, 340], // beyond the right: the least scroll
    [100, 900, 300, 500, 60], // wider than the view: from its start
    [10, 50, 300, 500, 0], // never before the content
  ])('bar %s–%s, view from %s, %s wide: scrolls to %s', (l, r, view_left, width, left) => {
    expect(reveal_left({ left: l, right: r }, view_left, width)).toBe(left)
  })
})
