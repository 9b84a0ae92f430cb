// Selection and clipboard rules of the task list, as plain functions.

import type { Task } from '@frame/api/types'
import type { ClipboardEntry } from './state'

/** Removes an id that is selected, appends any other at the end. */
export function toggle_id(selected: readonly number[], id: number): number[] {
  return selected.includes(id) ? selected.filter((s) => s !== id) : [...selected, id]
}

/** Tick of "全选": every shown row selected, and at least one shown. */
export function select_all_tick(selected: readonly number[], shown: number): boolean {
  return shown > 0 && selected.length === shown
}

/** Indeterminate look of "全选": some, but fewer ids than shown rows. */
export function select_all_indeterminate(selected: readonly number[], shown: number): boolean {
  return selected.length > 0 && selected.length < shown
}

export const COPY_SUFFIX = ' (副本)'

/** Copies of the shown tasks whose id is selected, in row order. */
export function copy_entries(
  shown: readonly Task[],
  selected: readonly number[],
): ClipboardEntry[] {
  const wanted = new Set(selected)
  return shown
    .filter((task) => wanted.has(task.id))
    .map((task) => ({
      name: task.name + COPY_SUFFIX,
      start_date: task.start_date,
      end_date: task.end_date,
      progress: task.progress,
      status: task.status,
      color: task.color,
      notes: task.notes,
      is_milestone: task.is_milestone ?? false,
      assignee_id: task.assignee_id,
      dependencies: [],
    }))
}

/** The id in the service's answer to a create, when it has one. */
export function created_id(answer: unknown): number | null {
  const id = (answer as { id?: unknown } | null)?.id
  return typeof id === 'number' ? id : null
}
