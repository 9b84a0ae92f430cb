// Critical path of the whole task list: a forward pass over the links that
// measures each task by its duration alone, then a trace back from the task
// that finishes last. Linear in tasks plus links: successors are indexed once.

import { parse_day } from './dates'

export interface PathTask {
  id: number
  start_date?: unknown
  end_date?: unknown
  dependencies?: readonly number[] | null
}

const TOLERANCE = 0.5

/** Ids on the critical path, in trace order: the end task first. */
export function compute_critical_path(tasks: readonly PathTask[]): number[] {
  if (tasks.length === 0) return []

  const by_id = new Map<number, PathTask>()
  const waiting = new Map<number, number>()
  const earliest = new Map<number, number>()
  const finish = new Map<number, number>()
  // successors.get(p): indices of the tasks that list p, in list order, once per task.
  const successors = new Map<number, number[]>()

  for (let i = 0; i < tasks.length; i++) {
    const task = tasks[i]!
    const deps = task.dependencies ?? []
    if (!by_id.has(task.id)) by_id.set(task.id, task)
    waiting.set(task.id, deps.length)
    earliest.set(task.id, 0)
    finish.set(task.id, 0)
    // A task that lists a predecessor twice is indexed under it once.
    const seen = deps.length > 16 ? new Set<number>() : null
    for (let k = 0; k < deps.length; k++) {
      const p = deps[k]!
      if (seen ? seen.has(p) || !seen.add(p) : deps.indexOf(p) !== k) continue
      let list = successors.get(p)
      if (!list) successors.set(p, (list = []))
      list.push(i)
    }
  }

  const queue: number[] = []
  for (const task of tasks) if (waiting.get(task.id) === 0) queue.push(task.id)

  const processed = new Set<number>()
  for (let head = 0; head < queue.length; head++) {
    const id = queue[head]!
    if (processed.has(id)) continue
    processed.add(id)
    const task = by_id.get(id)!
    const duration = parse_day(task.end_date) - parse_day(task.start_date)
    const done = earliest.get(id)! + Math.max(1, duration)
    finish.set(id, done)
    for (const i of successors.get(id) ?? []) {
      const succ = tasks[i]!.id
      earliest.set(succ, Math.max(earliest.get(succ)!, done))
      const left = waiting.get(succ)! - 1
      waiting.set(succ, left)
      if (left === 0) queue.push(succ)
    }
  }

  // Math.max semantics: one unreadable finish makes the longest unreadable,
  // and then no task lies within the tolerance of it.
  let longest = 0
  for (const value of finish.values()) longest = Math.max(longest, value)

  let end: PathTask | undefined
  for (const task of tasks) {
    if (Math.abs(finish.get(task.id)! - longest) <= TOLERANCE) {
      end = task
      break
    }
  }
  if (!end) return []

  const result = new Set<number>()
  // Depth-first trace with an explicit stack so long chains cannot overflow.
  const stack: { deps: readonly number[]; start: number; next: number }[] = []
  const enter = (id: number) => {
    result.add(id)
    const task = by_id.get(id)
    stack.push({ deps: task?.dependencies ?? [], start: earliest.get(id) ?? 0, next: 0 })
  }
  enter(end.id)
  while (stack.length > 0) {
    const frame = stack[stack.length - 1]!
    if (frame.next >= frame.deps.length) {
      stack.pop()
      continue
    }
    const p = frame.deps[frame.next++]!
    if (result.has(p)) continue
    const pf = finish.get(p)
    if (pf !== undefined && Math.abs(pf - frame.start) <= TOLERANCE) enter(p)
    else result.add(p)
  }
  return [...result]
}
