import { describe, expect, it } from 'vitest'
import { arrow_links } from '@chart/arrows'
import type { UrgencyClass } from '@tasks/urgency'
import { folded_links, summary_urgency, tree_rows, visible_rows, type TreeTask } from './tree'
import { make_calendar, EVERY_DAY } from '@calendar/working_calendar'
import { parse_day } from '@calendar/days'
import { drop_place, outline_move, shift_days, type DropSide, type OutlineMove } from './outline'

// [id, parent_id, position]; listed in id order, as the service sends them.
type Row = [number, number | null, number]
const plan = (rows: Row[]): TreeTask[] =>
  rows.map(([id, parent_id, position]) => ({ id, parent_id, position }))

// 1 ─┬ 3 ─┬ 5
//    │    └ 4
//    └ 6
// 2
const TWO_LEVELS = plan([
  [1, null, 0],
  [2, null, 1],
  [3, 1, 0],
  [4, 3, 1],
  [5, 3, 0],
  [6, 1, 1],
])

/** "wbs=id" per row, "~" before a muted row, "+" after a folded one. */
const shown = (rows: ReturnType<typeof tree_rows>) =>
  rows
    .map(
      (r) =>
        `${r.muted ? '~' : ''}${'  '.repeat(r.level)}${r.wbs}=${r.task.id}${r.collapsed ? '+' : ''}`,
    )
    .join(' | ')

describe('tree_rows', () => {
  it.each<[string, TreeTask[], string]>([
    [
      'a flat plan keeps the service order',
      plan([
        [7, null, 0],
        [8, null, 1],
        [9, null, 2],
      ]),
      '1=7 | 2=8 | 3=9',
    ],
    ['a flat plan without positions keeps the list order', [{ id: 3 }, { id: 1 }], '1=3 | 2=1'],
    [
      'siblings by position, depth first',
      TWO_LEVELS,
      '1=1 |   1.1=3 |     1.1.1=5 |     1.1.2=4 |   1.2=6 | 2=2',
    ],
    [
      'a parent that is not loaded counts as the top level',
      plan([
        [1, 99, 0],
        [2, null, 1],
      ]),
      '1=1 | 2=2',
    ],
    [
      'ids far apart are read as well',
      plan([
        [9e9, null, 0],
        [7, 9e9, 0],
      ]),
      '1=9000000000 |   1.1=7',
    ],
    [
      'a loop of parents in bad data loses no task',
      plan([
        [1, 2, 0],
        [2, 1, 0],
        [3, null, 0],
      ]),
      '1=3 | 2=1 |   2.1=2',
    ],
  ])('%s', (_, tasks, expected) => {
    expect(shown(tree_rows(tasks))).toBe(expected)
  })

  it('marks summaries by their children or by the service', () => {
    const rows = tree_rows([...TWO_LEVELS, { id: 9, is_summary: true }])
    expect(rows.filter((r) => r.is_summary).map((r) => r.task.id)).toEqual([1, 3, 9])
  })
})

describe('visible_rows', () => {
  const all = tree_rows(TWO_LEVELS)
  it.each<[string, number[], number[] | null, string]>([
    ['nothing folded, no filter: the whole tree', [], null, shown(all)],
    ['a folded summary hides its subtree', [3], null, '1=1 |   1.1=3+ |   1.2=6 | 2=2'],
    ['a folded top summary hides every level below it', [1, 3], null, '1=1+ | 2=2'],
    ['folding a leaf does nothing', [2, 5], null, shown(all)],
    ['a match keeps its ancestors, muted', [], [4], '~1=1 | ~  1.1=3 |     1.1.2=4'],
    [
      'a matching summary is not muted; its other children go',
      [],
      [3, 6],
      '~1=1 |   1.1=3 |   1.2=6',
    ],
    ['matches in two branches', [], [5, 2], '~1=1 | ~  1.1=3 |     1.1.1=5 | 2=2'],
    ['a fold still hides matches below it', [3], [4], '~1=1 | ~  1.1=3+'],
    ['no match: no rows', [], [], ''],
  ])('%s', (_, folded, matching, expected) => {
    const matches = matching ? (t: TreeTask) => matching.includes(t.id) : undefined
    expect(shown(visible_rows(all, new Set(folded), matches))).toBe(expected)
  })

  it('hands back the very records and row objects of an unfolded, unfiltered tree', () => {
    const rows = visible_rows(all, new Set())
    expect(rows.every((r, i) => r === all[i])).toBe(true)
    expect(rows[0]!.task).toBe(TWO_LEVELS[0])
  })
})

describe('outline_move', () => {
  it.each<[OutlineMove, number, { parent_id: number | null; position: number } | null]>([
    ['indent', 6, { parent_id: 3, position: 2 }], // under the previous sibling, last
    ['indent', 2, { parent_id: 1, position: 2 }],
    ['indent', 1, null], // the first row: no previous sibling
    ['indent', 5, null], // first among its siblings
    ['outdent', 4, { parent_id: 1, position: 1 }], // right after its parent
    ['outdent', 3, { parent_id: null, position: 1 }],
    ['outdent', 2, null], // already at the top level
    ['up', 4, { parent_id: 3, position: 0 }],
    ['up', 5, null],
    ['down', 5, { parent_id: 3, position: 1 }],
    ['down', 6, null],
    ['down', 1, { parent_id: null, position: 1 }],
    ['up', 99, null], // not loaded
  ])('%s of %i', (move, id, expected) => {
    expect(outline_move(TWO_LEVELS, id, move)).toEqual(expected)
  })
})

describe('drop_place', () => {
  it.each<[number, DropSide, number, { parent_id: number | null; position: number } | null]>([
    [6, 'above', 3, { parent_id: 1, position: 0 }],
    [3, 'below', 6, { parent_id: 1, position: 1 }], // counted without the moved row
    [2, 'above', 1, { parent_id: null, position: 0 }],
    [5, 'below', 2, { parent_id: null, position: 2 }], // out of two levels, last
    [2, 'above', 3, { parent_id: 1, position: 0 }], // into a summary
    [4, 'below', 6, { parent_id: 1, position: 2 }],
    [1, 'below', 2, { parent_id: null, position: 1 }], // a summary with its subtree
    [6, 'above', 6, null], // onto itself
    [3, 'below', 5, null], // into its own subtree
    [1, 'above', 4, null], // deeper in its own subtree
    [5, 'above', 4, null], // where it is already
    [2, 'below', 1, null],
    [99, 'above', 1, null], // not loaded
  ])('%i dropped %s %i', (id, side, target, expected) => {
    expect(drop_place(TWO_LEVELS, id, target, side)).toEqual(expected)
  })
})

describe('shift_days', () => {
  // 2024-05-06 is a Monday; weekends off, 2024-05-08 a holiday.
  const week = make_calendar([0, 1, 2, 3, 4], [parse_day('2024-05-08')])
  it.each([
    ['2024-05-06', '2024-05-09', 3, EVERY_DAY],
    ['2024-05-09', '2024-05-06', -3, EVERY_DAY],
    ['2024-05-06', '2024-05-06', 0, week],
    ['2024-05-06', '2024-05-09', 2, week], // over the holiday
    ['2024-05-10', '2024-05-13', 1, week], // Friday to Monday
    ['2024-05-10', '2024-05-11', 1, week], // dropped on Saturday: lands on Monday
    ['2024-05-13', '2024-05-06', -4, week],
    ['2024-05-06', 'bad', 0, week],
  ])('%s → %s is %i working days (%#)', (from, to, days, calendar) => {
    expect(shift_days(calendar, from, to)).toBe(days)
  })
})

describe('links of folded tasks', () => {
  // 1 ┬ 2        4 after 2; 5 after 4; 3 after 2 (inside the fold); 6 after 1
  //   └ 3
  // 4 ┬ 5
  // 6
  const tasks = [
    { id: 1, position: 0, status: 'x' },
    { id: 2, parent_id: 1, position: 0, status: 'x' },
    { id: 3, parent_id: 1, position: 1, status: 'x', dependencies: [2] },
    { id: 4, position: 1, status: 'x', dependencies: [2] },
    { id: 5, parent_id: 4, position: 0, status: 'x', dependencies: [4] },
    { id: 6, position: 2, status: 'x', dependencies: [1, 3] },
  ]
  const pairs = (folded: number[]) => {
    const all = tree_rows(tasks)
    const shown = visible_rows(all, new Set(folded))
    const rows = shown.map((r) => r.task)
    const links = arrow_links(rows, undefined, folded_links(all, shown))
    return links.map((l) => `${rows[l.from]!.id}→${rows[l.to]!.id}`)
  }

  it.each([
    [[], ['2→3', '2→4', '4→5', '1→6', '3→6']],
    // 2 and 3 are drawn at 1: the link inside the fold goes, 1→6 is drawn once
    [[1], ['1→4', '4→5', '1→6']],
    [
      [1, 4],
      ['1→4', '1→6'],
    ],
  ])('folded %j draws %j', (folded, expected) => {
    expect(pairs(folded)).toEqual(expected)
  })
})

describe('summary_urgency', () => {
  it('gives each summary the worst class of the leaves below it, at every level', () => {
    // 1 ┬ 3 ┬ 5 (critical)
    //   │   └ 4 (completed)
    //   └ 6 (normal)
    // 2 (warning, a leaf: left to its own class)
    const classes: Record<number, UrgencyClass> = {
      4: 'completed',
      5: 'critical',
      6: 'normal',
      2: 'warning',
    }
    const found = summary_urgency(tree_rows(TWO_LEVELS), (t) => classes[t.id]!)
    expect(Object.fromEntries(found)).toEqual({ 1: 'critical', 3: 'critical' })
    classes[5] = 'not_started'
    expect(summary_urgency(tree_rows(TWO_LEVELS), (t) => classes[t.id]!).get(1)).toBe('normal')
  })
})
