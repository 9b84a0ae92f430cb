import { describe, expect, it } from 'vitest'
import {
  COLUMNS,
  PANE_MAX,
  PANE_MIN,
  PANE_WIDTH,
  default_grid_settings,
  layout_columns,
  parse_grid_settings,
  read_grid_settings,
  read_task_view,
  toggle_column,
  write_task_view,
} from './grid_columns'

const defaults = default_grid_settings()
const width_of = (key: string) => COLUMNS.find((c) => c.key === key)!.width
const min_of = (key: string) => COLUMNS.find((c) => c.key === key)!.min

describe('parse_grid_settings', () => {
  it.each([
    ['nothing stored', null, defaults],
    ['not JSON', '{"pane_width": 7', defaults],
    ['not an object', '42', defaults],
    ['a list', '[1, 2]', defaults],
    [
      'good values',
      '{"pane_width": 700, "widths": {"name": 220}, "hidden": ["assignee", "start"]}',
      {
        ...defaults,
        pane_width: 700,
        widths: { ...defaults.widths, name: 220 },
        hidden: ['start', 'assignee'],
      },
    ],
    [
      'values out of bounds, clamped',
      '{"pane_width": 99999, "widths": {"name": 3, "end": 5000}}',
      {
        ...defaults,
        pane_width: PANE_MAX,
        widths: { ...defaults.widths, name: min_of('name'), end: 600 },
      },
    ],
    [
      'wrong types and unknown keys, passed over',
      '{"pane_width": "wide", "widths": {"start": "9", "colour": 80, "end": null}, "hidden": "start"}',
      defaults,
    ],
    [
      'the name column and unknown columns never hidden',
      '{"hidden": ["name", "nope", "duration"], "pane_width": 10}',
      { ...defaults, pane_width: PANE_MIN, hidden: ['duration'] },
    ],
  ])('%s', (_, text, settings) => {
    expect(parse_grid_settings(text)).toEqual(settings)
  })

  it('falls back when the store itself fails to read', () => {
    const broken = {
      getItem: () => {
        throw new Error('denied')
      },
    }
    expect(read_grid_settings(broken, '1')).toEqual(defaults)
    expect(read_task_view(broken, '1')).toBe('card')
  })
})

describe('remembered view', () => {
  it.each([
    ['table', 'table'],
    ['card', 'card'],
    ['TABLE', 'card'],
    [null, 'card'],
  ] as const)('stored %j → %s', (stored, view) => {
    const store = new Map<string, string>()
    if (stored !== null) store.set('gantt_task_view_7', stored)
    expect(read_task_view({ getItem: (k) => store.get(k) ?? null }, '7')).toBe(view)
  })

  it('keeps the table per project and forgets the default', () => {
    const store = new Map<string, string>()
    const storage = {
      getItem: (k: string) => store.get(k) ?? null,
      setItem: (k: string, v: string) => void store.set(k, v),
      removeItem: (k: string) => void store.delete(k),
    }
    write_task_view(storage, '1', 'table')
    expect([read_task_view(storage, '1'), read_task_view(storage, '2')]).toEqual(['table', 'card'])
    write_task_view(storage, '1', 'card')
    expect(store.size).toBe(0)
  })
})

describe('layout_columns', () => {
  it.each([
    [[], ['index', 'name', 'start', 'end', 'duration', 'progress', 'assignee', 'predecessors']],
    [
      ['index', 'duration'],
      ['name', 'start', 'end', 'progress', 'assignee', 'predecessors'],
    ],
  ] as const)('hidden %j → %j, each starting where the one before ends', (hidden, keys) => {
    const { columns, width } = layout_columns({ ...defaults, hidden: [...hidden] })
    expect(columns.map((c) => c.key)).toEqual(keys)
    let left = 0
    for (const c of columns) {
      expect([c.left, c.width]).toEqual([left, width_of(c.key)])
      left += c.width
    }
    expect(width).toBe(left)
  })

  it('the default table fits its default width', () => {
    expect(layout_columns(defaults).width).toBeLessThanOrEqual(PANE_WIDTH)
  })
})

describe('toggle_column', () => {
  it.each([
    [[], 'start', ['start']],
    [['start'], 'start', []],
    [['progress'], 'index', ['index', 'progress']], // kept in column order
    [[], 'name', []], // the name stays
  ] as const)('hidden %j, toggle %s → %j', (hidden, key, after) => {
    expect(toggle_column({ ...defaults, hidden: [...hidden] }, key).hidden).toEqual(after)
  })
})
