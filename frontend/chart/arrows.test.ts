import { describe, expect, it } from 'vitest'
import {
  arrow_path,
  arrow_points,
  arrow_style,
  arrow_links,
  clip_route,
  format_number,
  link_path,
  link_route,
  row_clearances,
} from './arrows'
import { row_geometry } from './rows'
import { chart_range, make_timeline } from './scale'

interface T {
  id: number
  start_date: string
  end_date: string
  status: string
  is_milestone?: boolean
  dependencies: number[]
}
const t = (
  id: number,
  start_date: string,
  end_date: string,
  dependencies: number[] = [],
  extra: Partial<T> = {},
): T => ({
  id,
  start_date,
  end_date,
  status: 'in_progress',
  dependencies,
  ...extra,
})

/** The drawn arrows of `rows`: each link's path, stroke and head. */
function arrows(rows: T[], width: number) {
  const tl = make_timeline('week', width, chart_range(rows)!)
  const geometry = row_geometry(tl, rows)
  return arrow_links(rows)
    .map((link) => ({ d: link_path(link, geometry), stroke: link.stroke, marker: link.marker }))
    .filter((arrow) => arrow.d !== '')
}

describe('arrow routes', () => {
  const pred = t(1, '2024-03-10', '2024-03-12')

  // Origin 2024-03-08; the predecessor's bar ends at x1 = 5 columns.
  it.each([
    [
      'next day, gap 0: out 18 px and back',
      '2024-03-13',
      36,
      'M 180 17 L 198 17 L 198 67 L 180 67',
    ],
    [
      'gap 36: turns in the middle of the gap',
      '2024-03-14',
      36,
      'M 180 17 L 198 17 L 198 67 L 216 67',
    ],
    [
      'gap 5 at 5 px columns: below 8, turns back',
      '2024-03-14',
      5,
      'M 25 17 L 48 17 L 48 67 L 30 67',
    ],
    [
      'successor starting before the end: runs back over its bar',
      '2024-03-11',
      36,
      'M 180 17 L 198 17 L 198 67 L 108 67',
    ],
    ['gap 9 at 9 px columns: half pixel', '2024-03-14', 9, 'M 45 17 L 49.5 17 L 49.5 67 L 54 67'],
  ])('%s', (_, start, width, d) => {
    const succ = t(2, start, start, [1])
    expect(arrows([pred, succ], width).map((a) => a.d)).toEqual([d])
  })

  it('runs upwards from a lower predecessor', () => {
    const rows = [t(2, '2024-03-20', '2024-03-21', [1]), t(3, '2024-03-01', '2024-03-02'), pred]
    // Origin 2024-02-28; pred ends at column 14, row 2; successor on row 0.
    expect(arrows(rows, 10).map((a) => a.d)).toEqual(['M 140 117 L 175 117 L 175 17 L 210 17'])
  })

  it('loops over a bar that lists itself, above row 0', () => {
    const self = t(1, '2024-03-10', '2024-03-12', [1])
    expect(arrows([self], 36).map((a) => a.d)).toEqual([
      'M 180 17 L 200 17 L 200 -8 L 57 -8 L 57 17 L 72 17',
    ])
  })

  it('draws only links whose two tasks are rows, in row and list order', () => {
    const rows = [
      t(1, '2024-03-10', '2024-03-12'),
      t(2, '2024-03-14', '2024-03-15', [99, 1]),
      t(3, '2024-03-20', '2024-03-21', [2, 1]),
    ]
    const paths = arrows(rows, 36).map((a) => a.d)
    expect(paths).toHaveLength(3)
    expect(paths.map((p) => p.slice(0, p.indexOf(' L')))).toEqual([
      'M 180 17',
      'M 288 67',
      'M 180 17',
    ])
  })
})

describe('arrow style', () => {
  it.each([
    [{ status: 'completed', is_milestone: true }, '#22c55e', 'arrowhead'],
    [{ status: 'completed' }, '#22c55e', 'arrowhead'],
    [{ status: 'delayed', is_milestone: true }, '#f59e0b', 'arrowhead-ms'],
    [{ status: 'in_progress' }, '#6366f1', 'arrowhead'],
    [{ status: 'whatever', is_milestone: false }, '#6366f1', 'arrowhead'],
  ])('%j → %s with %s', (pred, stroke, marker) => {
    expect(arrow_style({ id: 1, ...pred })).toEqual({ stroke, marker })
  })
})

describe('format_number', () => {
  it.each([
    [18, '18'],
    [18.5, '18.5'],
    [-8, '-8'],
    [-0, '0'],
    [-2.5, '-2.5'],
    [12.903225806, '12.9'],
    [0.001, '0'],
  ])('%s → %s', (n, text) => {
    expect(format_number(n)).toBe(text)
  })

  it('keeps a path free of exponents and minus zero', () => {
    expect(arrow_path(-0, 0, 36, 50, false)).toBe('M 0 0 L 18 0 L 18 50 L 36 50')
  })
})

describe('routes cut to a box', () => {
  // Right 100, down 1000, right 100: 1,200 px long.
  const route = arrow_points(0, 17, 200, 1017, false)
  const all = { top: -Infinity, bottom: Infinity, left: -Infinity, right: Infinity }

  it.each([
    ['whole', all, 'M 0 17 L 100 17 L 100 1017 L 200 1017', 0, true],
    ['middle of the drop', { ...all, top: 500, bottom: 700 }, 'M 100 500 L 100 700', 583, false],
    [
      'lower part',
      { ...all, top: 900, bottom: 2000 },
      'M 100 900 L 100 1017 L 200 1017',
      983,
      true,
    ],
    ['right end', { ...all, left: 150, right: 1000 }, 'M 150 1017 L 200 1017', 1150, true],
    ['first leg', { ...all, top: 0, bottom: 17, right: 60 }, 'M 0 17 L 60 17', 0, false],
  ])('%s', (_, box, d, offset, head) => {
    expect(clip_route(route, box)).toEqual({ d, offset, head })
  })

  it('is null when the route misses the box or only touches it', () => {
    expect(clip_route(route, { ...all, top: 1100 })).toBeNull()
    expect(clip_route(route, { ...all, left: 200 })).toBeNull()
  })

  const geometry = [
    { left: 0, width: 500, end_x: 500 },
    { left: 600, width: 100, end_x: 700 },
    { left: 100, width: 50, end_x: 150 },
  ]
  const link = (from: number, to: number) => ({
    from,
    to,
    stroke: '#6366f1',
    marker: 'arrowhead' as const,
  })

  it('cuts a route that turns back above and below only, and keeps loops whole', () => {
    const far_right = { top: 0, bottom: 1000, left: 5000, right: 6000 }
    expect(link_route(link(0, 2), geometry, far_right)).toEqual({
      d: link_path(link(0, 2), geometry),
      offset: 0,
      head: true,
    })
    expect(link_route(link(0, 1), geometry, far_right)).toBeNull()
    expect(link_route(link(1, 1), geometry, { ...far_right, top: 60 })?.d).toBe(
      link_path(link(1, 1), geometry),
    )
  })

  it('is null for an unreadable date', () => {
    const broken = [geometry[0]!, { left: NaN, width: NaN, end_x: NaN }]
    expect(link_route(link(0, 1), broken, all)).toBeNull()
  })
})

describe('row_clearances', () => {
  // Row 0 ends at x = 100; row 1 starts the next day (the route turns back),
  // row 2 a hundred pixels later, row 3 lists itself.
  const geometry = [
    { left: 64, width: 36, end_x: 100 },
    { left: 100, width: 36, end_x: 136 },
    { left: 200, width: 36, end_x: 236 },
    { left: 300, width: 36, end_x: 336 },
  ]
  const link = (from: number, to: number) => ({
    from,
    to,
    stroke: '#6366f1',
    marker: 'arrowhead' as const,
  })

  it('gives each row the right end of the stretches along it, and heads that come back', () => {
    const c = row_clearances([link(0, 1), link(0, 2), link(3, 3)], geometry)
    expect(Object.fromEntries(c)).toEqual({
      0: { head_in: false, route_right: 150 }, // 118 for the turn back, 150 for the gap's middle
      1: { head_in: true, route_right: 118 },
      2: { head_in: false, route_right: 200 },
      3: { head_in: false, route_right: 356 },
    })
  })
})

describe('links of the four types', () => {
  // The predecessor's bar spans x 100 … 200 in row 0; the successor is in row 1.
  const pred = { left: 100, width: 100, end_x: 200 }
  const succ = (left: number, end_x: number) => ({ left, width: end_x - left, end_x })

  it.each([
    ['FS', succ(236, 300), 'M 200 17 L 218 17 L 218 67 L 236 67'],
    [
      'SS: start to start, turning left of both',
      succ(150, 250),
      'M 100 17 L 82 17 L 82 67 L 150 67',
    ],
    [
      'FF: finish to finish, turning right of both',
      succ(150, 260),
      'M 200 17 L 278 17 L 278 67 L 260 67',
    ],
    ['SF: start to a finish well left of it', succ(20, 60), 'M 100 17 L 80 17 L 80 67 L 60 67'],
    [
      'SF: start to a finish right of it, crossing between the rows',
      succ(120, 150),
      'M 100 17 L 82 17 L 82 42 L 168 42 L 168 67 L 150 67',
    ],
  ] as const)('%s', (label, to, d) => {
    const type = label.slice(0, 2) as 'FS' | 'SS' | 'FF' | 'SF'
    const link = { from: 0, to: 1, type, stroke: '#6366f1', marker: 'arrowhead' as const }
    expect(link_path(link, [pred, to])).toBe(d)
    // A box around the bars cuts nothing of the route.
    const box = { top: 0, bottom: 100, left: 0, right: 400 }
    expect(link_route(link, [pred, to], box)?.d).toBe(d)
  })

  it("reads each predecessor's type, and draws violated links red", () => {
    const rows = [
      t(1, '2024-03-10', '2024-03-12'),
      t(2, '2024-03-10', '2024-03-12'),
      {
        ...t(3, '2024-03-14', '2024-03-15', [1, 2]),
        links: [{ predecessor_id: 2, type: 'SS' as const }],
      },
    ]
    const links = arrow_links(rows, (p, s) => p === 1 && s === 3)
    expect(links.map((l) => [l.from, l.to, l.type ?? 'FS', l.stroke, l.marker])).toEqual([
      [0, 2, 'FS', '#ef4444', 'arrowhead-violated'],
      [1, 2, 'SS', '#6366f1', 'arrowhead'],
    ])
  })

  it('leaves the bar text clear of a head only where it enters a start', () => {
    const c = row_clearances(
      [
        { from: 0, to: 1, type: 'FF', stroke: '', marker: 'arrowhead' },
        { from: 0, to: 2, type: 'SS', stroke: '', marker: 'arrowhead' },
      ],
      [pred, succ(150, 180), succ(150, 180)],
    )
    expect(Object.fromEntries(c)).toEqual({
      0: { head_in: false, route_right: 218 },
      1: { head_in: false, route_right: 218 },
      2: { head_in: false, route_right: 150 },
    })
  })
})
