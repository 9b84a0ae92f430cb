// The tasks the automatic schedule moved, as answers name them, and how the
// workspace tells of them. Pure; the workspace takes every answer through
// `take_answer` (answers.ts), the one place answered records enter the list.

import type { Task } from '@frame/api/types'

type Dated = Pick<Task, 'id' | 'start_date' | 'end_date'> & { not_before?: string | null }

function is_dated(value: unknown): value is Dated {
  const v = value as Partial<Dated> | null
  return (
    typeof v === 'object' &&
    v !== null &&
    typeof v.id === 'number' &&
    typeof v.start_date === 'string' &&
    typeof v.end_date === 'string'
  )
}

/** The other tasks an answer moved (none for an answer without the list). */
export function moved_tasks(answer: unknown): Dated[] {
  const list = (answer as { rescheduled?: unknown } | null)?.rescheduled
  return Array.isArray(list) ? list.filter(is_dated) : []
}

/**
 * The tasks moved by a series of answers (a batch delete), each once, the
 * latest dates winning; `gone` are ids deleted meanwhile.
 */
export function moved_by_all(answers: readonly unknown[], gone: readonly number[] = []): Dated[] {
  const by_id = new Map<number, Dated>()
  for (const answer of answers) for (const t of moved_tasks(answer)) by_id.set(t.id, t)
  for (const id of gone) by_id.delete(id)
  return [...by_id.values()]
}

/** The toast of a change that moved others; null when it moved none. */
export function moved_message(count: number): string | null {
  return count > 0 ? `已调整 ${count} 个后续任务` : null
}
