// Critical path of the whole task list: a forward pass over the links that
// measures each task by its duration alone, then a trace back from the task
// that finishes last. Linear in tasks plus links: successors are indexed once,
// in list order, into flat arrays.

import { parse_day } from './dates'

export interface PathTask {
  id: number
  start_date?: unknown
  end_date?: unknown
  dependencies?: readonly number[] | null
}

const TOLERANCE = 0.5
const NO_DEPS: readonly number[] = []

interface SlotTable {
  get(id: number): number | undefined
}

/**
 * Position of the first task with each id. Service ids are small positive
 * integers, so a dense table usually serves; other ids fall back to a map.
 */
function slot_table(tasks: readonly PathTask[]): SlotTable {
  const n = tasks.length
  let max = 0
  let dense = true
  for (let i = 0; i < n && dense; i++) {
    const id = tasks[i]!.id
    if (Number.isInteger(id) && id >= 0) max = Math.max(max, id)
    else dense = false
  }
  if (dense && max <= 8 * n + 1024) {
    const table = new Int32Array(max + 1).fill(-1)
    for (let i = n - 1; i >= 0; i--) table[tasks[i]!.id] = i
    return {
      get: (id) => {
        const s = Number.isInteger(id) && id >= 0 && id <= max ? table[id]! : -1
        return s < 0 ? undefined : s
      },
    }
  }
  const map = new Map<number, number>()
  tasks.forEach((task, i) => {
    if (!map.has(task.id)) map.set(task.id, i)
  })
  return map
}

/** Ids on the critical path, in trace order: the end task first. */
export function compute_critical_path(tasks: readonly PathTask[]): number[] {
  const n = tasks.length
  if (n === 0) return []

  // Each id stands for the first task that has it; a later task with the same
  // id shares its slot (its counters overwrite, as keyed state would).
  const slot_of = slot_table(tasks)
  const slot = new Int32Array(n)
  for (let i = 0; i < n; i++) slot[i] = slot_of.get(tasks[i]!.id)!

  const waiting = new Int32Array(n)
  const earliest = new Float64Array(n)
  const finish = new Float64Array(n)

  // Successor index: for every predecessor slot, the positions of the tasks
  // that list it (once per task, in list order), as one flat array.
  const first = new Int32Array(n + 1)
  const deps_of = (i: number) => tasks[i]!.dependencies ?? NO_DEPS
  // Whether deps[k] is the first entry with its id; long lists use a set.
  let seen_in: readonly number[] | null = null
  let seen: Set<number> | null = null
  const distinct = (deps: readonly number[], k: number): boolean => {
    const p = deps[k]!
    if (deps.length <= 16) {
      for (let j = 0; j < k; j++) if (deps[j] === p) return false
      return true
    }
    if (seen_in !== deps || k === 0) {
      seen_in = deps
      seen = new Set()
    }
    if (seen!.has(p)) return false
    seen!.add(p)
    return true
  }
  // Predecessor slots of every task, flat and in list order; -1 marks an id
  // that no task has, or a repeat of an earlier entry of the same list.
  const dep_start = new Int32Array(n + 1)
  for (let i = 0; i < n; i++) dep_start[i + 1] = dep_start[i]! + deps_of(i).length
  const dep_slot = new Int32Array(dep_start[n]!)
  for (let i = 0; i < n; i++) {
    const deps = deps_of(i)
    waiting[slot[i]!] = deps.length
    seen_in = null
    for (let k = 0; k < deps.length; k++) {
      const p = slot_of.get(deps[k]!)
      const ok = p !== undefined && (deps.length < 2 || distinct(deps, k))
      dep_slot[dep_start[i]! + k] = ok ? p : -1
      if (ok) first[p + 1]!++
    }
  }
  for (let s = 0; s < n; s++) first[s + 1]! += first[s]!
  const fill = first.slice(0, n)
  const successors = new Int32Array(first[n]!)
  for (let i = 0; i < n; i++) {
    for (let e = dep_start[i]!; e < dep_start[i + 1]!; e++) {
      const p = dep_slot[e]!
      if (p >= 0) successors[fill[p]!++] = i
    }
  }

  // Forward pass.
  const queue = new Int32Array(n + first[n]!)
  let tail = 0
  for (let i = 0; i < n; i++) if (waiting[slot[i]!] === 0) queue[tail++] = slot[i]!
  const processed = new Uint8Array(n)
  for (let head = 0; head < tail; head++) {
    const s = queue[head]!
    if (processed[s]) continue
    processed[s] = 1
    const task = tasks[s]!
    const duration = parse_day(task.end_date) - parse_day(task.start_date)
    const done = earliest[s]! + Math.max(1, duration)
    finish[s] = done
    for (let e = first[s]!; e < first[s + 1]!; e++) {
      const succ = slot[successors[e]!]!
      earliest[succ] = Math.max(earliest[succ]!, done)
      if (--waiting[succ]! === 0) queue[tail++] = succ
    }
  }

  // Math.max semantics: one unreadable finish makes the longest unreadable,
  // and then no task lies within the tolerance of it.
  let longest = 0
  for (let s = 0; s < n; s++) if (slot[s] === s) longest = Math.max(longest, finish[s]!)

  let end = -1
  for (let i = 0; i < n; i++) {
    if (Math.abs(finish[slot[i]!]! - longest) <= TOLERANCE) {
      end = i
      break
    }
  }
  if (end < 0) return []

  // Depth-first trace with an explicit stack so long chains cannot overflow.
  const result = new Set<number>()
  const stack: { deps: readonly number[]; start: number; next: number }[] = []
  const enter = (id: number) => {
    result.add(id)
    const s = slot_of.get(id)
    if (s === undefined) return
    stack.push({ deps: deps_of(s), start: earliest[s]!, next: 0 })
  }
  enter(tasks[end]!.id)
  while (stack.length > 0) {
    const frame = stack[stack.length - 1]!
    if (frame.next >= frame.deps.length) {
      stack.pop()
      continue
    }
    const p = frame.deps[frame.next++]!
    if (result.has(p)) continue
    const s = slot_of.get(p)
    if (s !== undefined && Math.abs(finish[s]! - frame.start) <= TOLERANCE) enter(p)
    else result.add(p)
  }
  return [...result]
}
