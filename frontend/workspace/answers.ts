// What a task write answers besides the task itself: the other tasks it
// changed (roll-ups, places and parents in the tree; dates the automatic
// schedule moved). The workspace takes them in through `take_answer`, one way
// for every answer, in place of reloading the whole list.

import type { Task } from '@frame/api/types'

function is_record(value: unknown): value is Task {
  return (
    typeof value === 'object' &&
    value !== null &&
    Number.isInteger((value as Task).id) &&
    typeof (value as Task).start_date === 'string'
  )
}

function records(value: unknown): Task[] {
  return Array.isArray(value) ? value.filter(is_record) : []
}

/**
 * The answer's own task (wrapped as `task`, or the answer itself when it is a
 * task record), then its `changed` and `rescheduled` records, in that order.
 */
export function answer_records(answer: unknown): { all: Task[]; rescheduled: number } {
  if (typeof answer !== 'object' || answer === null) return { all: [], rescheduled: 0 }
  const { task, changed, rescheduled, ...rest } = answer as {
    task?: unknown
    changed?: unknown
    rescheduled?: unknown
  }
  const own = task !== undefined ? records([task]) : records([rest])
  const moved = records(rescheduled)
  return { all: [...own, ...records(changed), ...moved], rescheduled: moved.length }
}

/**
 * The list with each answered record in place of the one of the same id, or
 * null when the answer names no loaded task. A record named twice counts
 * as its last.
 */
export function merge_records(list: readonly Task[], answered: readonly Task[]): Task[] | null {
  if (answered.length === 0) return null
  const by_id = new Map<number, Task>()
  for (const task of answered) by_id.set(task.id, task)
  let replaced = false
  const next = list.map((task) => {
    const fresh = by_id.get(task.id)
    if (!fresh) return task
    replaced = true
    return fresh
  })
  return replaced ? next : null
}
