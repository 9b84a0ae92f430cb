// The outline moves of the list: indent, outdent and a step among siblings,
// each worked out as the place to move a task to. Null when the move cannot
// be made (no previous sibling, already at the top level or at an end).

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
