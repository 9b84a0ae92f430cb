import { describe, expect, it } from 'vitest'
import { label_place, text_width, type LabelInput } from './labels'

describe('text_width', () => {
  it.each([
    ['需求调研', 10, 40],
    ['ab', 10, 12],
    ['100%', 9, 21.6],
    ['设计v2', 10, 32],
  ])('%j at %s px is about %s px', (text, px, width) => {
    expect(text_width(text, px)).toBeCloseTo(width, 9)
  })
})

describe('label_place', () => {
  // Week scale at zoom 1: 36 px a day, the timeline ending at x = 1000.
  const bar = (over: Partial<LabelInput>): LabelInput => ({
    left: 100,
    width: 108,
    milestone: false,
    name: '需求调研',
    pct: '40%',
    head_in: false,
    route_right: -Infinity,
    timeline_right: 1000,
    ...over,
  })

  it.each([
    ['a three-day bar holds its text', {}, { inside: true, pad_left: 6 }],
    ['a one-day bar puts it beside', { width: 36 }, { inside: false, left: 142, max_width: 858 }],
    [
      'so does a one-day milestone, marker and all',
      { width: 36, milestone: true, name: '上线', pct: '0%' },
      { inside: false, left: 142, max_width: 858 },
    ],
    [
      'an arrowhead at the left end pushes the text right',
      { head_in: true },
      { inside: true, pad_left: 20 },
    ],
    [
      'on a milestone, inside its border',
      { head_in: true, milestone: true, width: 180 },
      { inside: true, pad_left: 18 },
    ],
    // 需求调 + 40%: 50.2 px, in 60 px of a two-day bar, or 46 beside a head.
    [
      'a two-day bar fits a short name',
      { width: 72, name: '需求调' },
      { inside: true, pad_left: 6 },
    ],
    [
      'but not beside an arrowhead',
      { width: 72, name: '需求调', head_in: true },
      { inside: false, left: 178, max_width: 822 },
    ],
    [
      'text beside the bar starts after the arrows along the row',
      { width: 36, route_right: 154 },
      { inside: false, left: 160, max_width: 840 },
    ],
    [
      'an arrow stretch left of the bar end does not move it',
      { width: 36, route_right: 120 },
      { inside: false, left: 142, max_width: 858 },
    ],
    [
      'a bar narrower than its inner space is drawn as wide as that',
      { width: 1.3, milestone: true },
      { inside: false, left: 122, max_width: 878 },
    ],
    [
      'near the timeline end the room shrinks',
      { left: 900, width: 36 },
      { inside: false, left: 942, max_width: 58 },
    ],
    [
      'and below 24 px nothing is shown',
      { left: 940, width: 36 },
      { inside: false, left: 982, max_width: 0 },
    ],
  ] as const)('%s', (_, over, place) => {
    expect(label_place(bar(over))).toEqual(place)
  })
})
