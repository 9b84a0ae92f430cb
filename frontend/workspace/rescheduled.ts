// What the service says a change did to the plan: the dates of the changed
// task as stored (an automatic task may be placed elsewhere than asked) and
// the other tasks it moved. Pure; the workspace takes every answer through
// `take_answer`, the one place moved dates enter the list.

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

/** The answer's own task, when the answer is a dated task record. */
export function answered_task(answer: unknown): Dated | null {
  return is_dated(answer) ? answer : null
}

/**
 * Writes the dates of `moved` into the list's own records (so rows and bars
 * keep their records and only those whose dates differ redraw). Tasks not in
 * the list are passed over.
 */
export function apply_dates(list: readonly Task[], moved: readonly Dated[]): void {
  if (moved.length === 0) return
  const by_id = new Map(moved.map((t) => [t.id, t]))
  for (const task of list) {
    const m = by_id.get(task.id)
    if (!m) continue
    if (task.start_date !== m.start_date) task.start_date = m.start_date
    if (task.end_date !== m.end_date) task.end_date = m.end_date
    if (m.not_before !== undefined && task.not_before !== m.not_before) {
      task.not_before = m.not_before
    }
  }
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
