// The outline moves of the list: indent, outdent and a step among siblings,
// each worked out as the place to move a task to. Null when the move cannot
// be made (no previous sibling, already at the top level or at an end).

import { parse_day } from '@calendar/days'
import { snap_start, working_days, type WorkingCalendar } from '@calendar/working_calendar'
import { children_index, type TreeTask } from './tree'

/** Where a task goes: under `parent_id` (null: the top level) at `position`. */
export interface OutlinePlace {
  parent_id: number | null
  position: number
}

export type OutlineMove = 'indent' | 'outdent' | 'up' | 'down'

export function outline_move(
  tasks: readonly TreeTask[],
  id: number,
  move: OutlineMove,
): OutlinePlace | null {
  const children = children_index(tasks)
  const parent_of = new Map<number, number | null>()
  for (const [parent, list] of children) for (const t of list) parent_of.set(t.id, parent)
  if (!parent_of.has(id)) return null
  const parent = parent_of.get(id)!
  const siblings = children.get(parent)!
  const at = siblings.findIndex((t) => t.id === id)
  switch (move) {
    case 'indent': {
      const previous = siblings[at - 1]
      if (!previous) return null
      return { parent_id: previous.id, position: children.get(previous.id)?.length ?? 0 }
    }
    case 'outdent': {
      if (parent === null) return null
      const grandparent = parent_of.get(parent) ?? null
      const place = children.get(grandparent)!.findIndex((t) => t.id === parent)
      return { parent_id: grandparent, position: place + 1 }
    }
    case 'up':
    case 'down': {
      const to = at + (move === 'up' ? -1 : 1)
      if (to < 0 || to >= siblings.length) return null
      return { parent_id: parent, position: to }
    }
  }
}

/**
 * The working days a summary moves when its bar is dragged from one start
 * to another: the working days passed over, negative to the left. A start
 * on a day off counts from the next working day. 0 for unreadable dates.
 */
export function shift_days(calendar: WorkingCalendar, from: string, to: string): number {
  const a = parse_day(from)
  const b = parse_day(to)
  if (!Number.isFinite(a) || !Number.isFinite(b)) return 0
  const first = snap_start(calendar, a)
  const last = snap_start(calendar, b)
  return last >= first
    ? working_days(calendar, first, last - 1)
    : -working_days(calendar, last, first - 1)
}

/** Where a dragged row lands beside the row it is dropped on. */
export type DropSide = 'above' | 'below'

/**
 * The place of a row dropped above or below another row: beside that row,
 * among its siblings. Null for a drop on itself or into its own subtree,
 * and for a drop that leaves the row where it is.
 */
export function drop_place(
  tasks: readonly TreeTask[],
  id: number,
  target: number,
  side: DropSide,
): OutlinePlace | null {
  const children = children_index(tasks)
  const parent_of = new Map<number, number | null>()
  for (const [parent, list] of children) for (const t of list) parent_of.set(t.id, parent)
  if (!parent_of.has(id) || !parent_of.has(target)) return null
  for (let at: number | null = target; at !== null; at = parent_of.get(at) ?? null) {
    if (at === id) return null
  }
  const parent = parent_of.get(target)!
  // Places count among the siblings without the moved row.
  const siblings = children.get(parent)!.filter((t) => t.id !== id)
  const position = siblings.findIndex((t) => t.id === target) + (side === 'below' ? 1 : 0)
  const now = children.get(parent_of.get(id)!)!.findIndex((t) => t.id === id)
  if (parent_of.get(id) === parent && now === position) return null
  return { parent_id: parent, position }
}
