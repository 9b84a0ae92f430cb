import { describe, expect, it } from 'vitest'
import { compute_critical_path, type PathTask } from './critical_path'

const t = (id: number, start: string, end: string, dependencies: number[] = []): PathTask => ({
  id,
  start_date: start,
  end_date: end,
  dependencies,
})

// The worked example: A=1, B=2, C=3, D=4, E=5.
const EXAMPLE = [
  t(1, '2024-05-01', '2024-05-05'),
  t(2, '2024-05-06', '2024-05-10', [1]),
  t(3, '2024-05-06', '2024-05-07', [1]),
  t(4, '2024-05-11', '2024-05-12', [2, 3]),
  t(5, '2024-05-01', '2024-05-02'),
]

describe('compute_critical_path', () => {
  it('traces D, B, A and adds the non-driving predecessor C', () => {
    expect(compute_critical_path(EXAMPLE)).toEqual([4, 2, 1, 3])
  })

  it.each<[string, PathTask[], number[]]>([
    ['an empty list', [], []],
    [
      'no links: the longest task, first among equals',
      [
        t(1, '2024-05-01', '2024-05-01'),
        t(2, '2024-05-01', '2024-05-04'),
        t(3, '2024-05-10', '2024-05-13'),
      ],
      [2],
    ],
    [
      'same-day and next-day tasks both count 1',
      [t(1, '2024-05-01', '2024-05-01'), t(2, '2024-05-01', '2024-05-02')],
      [1],
    ],
    [
      'a task that ends before it starts counts 1 too',
      [
        t(1, '2024-05-10', '2024-05-01'),
        t(2, '2024-05-01', '2024-05-02', [1]),
        t(3, '2024-05-01', '2024-05-02'),
      ],
      [2, 1],
    ],
    [
      'two driving predecessors are both followed, depth first in list order',
      [
        t(1, '2024-05-01', '2024-05-03'),
        t(2, '2024-05-03', '2024-05-05', [1]),
        t(3, '2024-05-01', '2024-05-03', [5]),
        t(4, '2024-05-06', '2024-05-07', [2, 3]),
        t(5, '2024-05-01', '2024-05-03'),
      ],
      [4, 2, 1, 3, 5],
    ],
    [
      'a two-task cycle marks both',
      [t(1, '2024-05-01', '2024-05-03', [2]), t(2, '2024-05-01', '2024-05-09', [1])],
      [1, 2],
    ],
    [
      'a self-link is never processed but can be the end when nothing runs',
      [t(1, '2024-05-01', '2024-05-03', [1])],
      [1],
    ],
    [
      'a task waiting on an unknown id never ends the path',
      [t(1, '2024-05-01', '2024-05-30', [99]), t(2, '2024-05-01', '2024-05-03')],
      [2],
    ],
    [
      'negative, fractional and too large ids match no task',
      [
        t(1, '2024-05-01', '2024-05-30', [-1]),
        t(2, '2024-05-01', '2024-05-30', [1.5]),
        t(3, '2024-05-01', '2024-05-30', [4]),
        t(0, '2024-05-01', '2024-05-03'),
      ],
      [0],
    ],
    [
      'a repeated id: dates and traced links of its first task, waiting as its last says',
      [
        t(1, '2024-05-01', '2024-05-03'),
        t(2, '2024-05-01', '2024-05-05', [9]),
        t(2, '2024-05-01', '2024-05-02', [1]),
      ],
      [2, 9],
    ],
    [
      'a duplicated predecessor blocks the task for good',
      [t(1, '2024-05-01', '2024-05-03'), t(2, '2024-05-04', '2024-05-30', [1, 1])],
      [1],
    ],
    [
      'a duplicate in a long predecessor list blocks the task too',
      [
        ...Array.from({ length: 20 }, (_, i) => t(i + 1, '2024-05-01', '2024-05-02')),
        t(21, '2024-05-03', '2024-05-30', [...Array.from({ length: 20 }, (_, i) => i + 1), 7]),
      ],
      [1],
    ],
    [
      'a cycle hanging off a processed chain is left unmarked',
      [
        t(1, '2024-05-01', '2024-05-03'),
        t(2, '2024-05-01', '2024-05-30', [1, 3]),
        t(3, '2024-05-01', '2024-05-30', [2]),
      ],
      [1],
    ],
    [
      'an unreadable date on a processed task empties the result',
      [t(1, '2024-05-01', '2024-05-03'), t(2, '2024-05-01', 'soon', [1])],
      [],
    ],
    [
      'an unreadable date on a task never processed does not',
      [t(1, '2024-05-01', '2024-05-03'), t(2, '', '', [7])],
      [1],
    ],
  ])('%s', (_, tasks, expected) => {
    expect(compute_critical_path(tasks)).toEqual(expected)
  })

  it('gives the same answer for large, sparse ids', () => {
    const big = (id: number) => id * 1_000_000_007
    const tasks = EXAMPLE.map((t) => ({
      ...t,
      id: big(t.id),
      dependencies: t.dependencies!.map(big),
    }))
    expect(compute_critical_path(tasks)).toEqual([4, 2, 1, 3].map(big))
  })

  it('follows every zero-finish predecessor when no task can run', () => {
    const tasks = [
      t(1, '2024-05-01', '2024-05-03', [2, 3]),
      t(2, '2024-05-01', '2024-05-03', [1]),
      t(3, '2024-05-01', '2024-05-03', [1, 42]),
    ]
    expect(compute_critical_path(tasks)).toEqual([1, 2, 3, 42])
  })

  it('handles a 10,000-task chain without deep recursion', () => {
    const tasks = Array.from({ length: 10_000 }, (_, i) =>
      t(i + 1, '2024-05-01', '2024-05-02', i === 0 ? [] : [i]),
    )
    const path = compute_critical_path(tasks)
    expect(path).toHaveLength(10_000)
    expect(path[0]).toBe(10_000)
  })
})
