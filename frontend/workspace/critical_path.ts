// Critical path of the whole task list: a forward pass over the links that
// measures each task by its duration alone, then a trace back from the task
// that finishes last. Linear in tasks plus links, and the hot loops touch
// only flat typed arrays indexed by list position: ids are resolved to
// positions once, dates are read once per task.

import { parse_day } from '@calendar/days'

export interface PathTask {
  id: number
  start_date?: unknown
  end_date?: unknown
  dependencies?: readonly number[] | null
}

const TOLERANCE = 0.5
// Lists up to this length count repeats by `===`, so NaN never repeats there;
// longer lists count them as a set does.
const SHORT_LIST = 16

/** Ids on the critical path, in trace order: the end task first. */
export function compute_critical_path(tasks: readonly PathTask[]): number[] {
  const n = tasks.length
  if (n === 0) return []

  // All counters live in two zeroed blocks carved into arrays: one
  // allocation each instead of one per array.
  const floats = new Float64Array(4 * n)
  const ids = floats.subarray(0, n)
  const span = floats.subarray(n, 2 * n)
  const earliest = floats.subarray(2 * n, 3 * n)
  const finish = floats.subarray(3 * n, 4 * n)

  // The records are read once, in list order (which is also the order they
  // lie in memory, as a rule); everything after works on flat copies.
  const lists: (readonly number[] | null)[] = new Array(n)
  const link_start = new Int32Array(n + 1)
  let max = 0
  let dense = true
  for (let i = 0; i < n; i++) {
    const task = tasks[i]!
    const id = task.id
    if (dense) {
      if (Number.isInteger(id) && id >= 0) {
        max = Math.max(max, id)
        ids[i] = id
      } else dense = false
    }
    const deps = task.dependencies
    lists[i] = deps ?? null
    link_start[i + 1] = link_start[i]! + (deps ? deps.length : 0)
    span[i] = Math.max(1, parse_day(task.end_date) - parse_day(task.start_date))
  }
  const links = link_start[n]!

  // Service ids are small non-negative integers, so a dense table (position
  // + 1, 0 for none) usually maps them; other ids go through a map.
  const table_size = dense && max <= 8 * n + 1024 ? max + 1 : 0
  // The table, nine arrays of about n and two of at most one per link.
  let at = 0
  const ints = new Int32Array(table_size + 9 * n + 1 + 2 * links)
  const carve = (length: number) => ints.subarray(at, (at += length))
  let table: Int32Array | null = null
  let map: Map<unknown, number> | null = null
  if (table_size > 0) {
    table = carve(table_size)
    for (let i = n - 1; i >= 0; i--) table[ids[i]!] = i + 1
  } else {
    map = new Map()
    for (let i = 0; i < n; i++) {
      const id = tasks[i]!.id
      if (!map.has(id)) map.set(id, i)
    }
  }

  // Each id stands for the first task that has it: `slot` is that task's
  // position, and a later task with the same id shares its counters (the
  // later one overwrites, as keyed state would).
  const slot = carve(n)
  // Per link: the predecessor's slot or -1 when no task has the id, and
  // whether it counts for the successor index (a repeat within one list does
  // not, but still has to be waited for, so it blocks the task for good).
  const link_slot = carve(links)
  const counted = new Uint8Array(links)
  const first = carve(n + 1)
  const waiting = carve(n)
  const seen_by = carve(n)
  for (let i = 0; i < n; i++) {
    const s = table !== null ? table[ids[i]!]! - 1 : map!.get(tasks[i]!.id)!
    slot[i] = s
    const base = link_start[i]!
    const count = link_start[i + 1]! - base
    waiting[s] = count
    if (count === 0) continue
    const deps = lists[i]!
    for (let k = 0; k < count; k++) {
      const id = deps[k]!
      const p =
        table !== null ? (typeof id === 'number' ? (table[id] ?? 0) - 1 : -1) : (map!.get(id) ?? -1)
      link_slot[base + k] = p
      if (p < 0) continue
      if (seen_by[p] === i + 1 && (count > SHORT_LIST || !Number.isNaN(id))) continue
      seen_by[p] = i + 1
      counted[base + k] = 1
      first[p + 1]!++
    }
  }

  // Successor index: for every slot, the slots of the tasks that list it
  // (once per task, in list order), as one flat array.
  for (let s = 0; s < n; s++) first[s + 1]! += first[s]!
  const fill = carve(n)
  fill.set(first.subarray(0, n))
  const successors = carve(first[n]!)
  for (let i = 0; i < n; i++) {
    const s = slot[i]!
    for (let e = link_start[i]!; e < link_start[i + 1]!; e++) {
      if (counted[e]) successors[fill[link_slot[e]!]!++] = s
    }
  }

  // Forward pass, in the order tasks become free. A slot is queued once:
  // free from the start, or when its last predecessor finishes.
  const queue = carve(n)
  let tail = 0
  for (let s = 0; s < n; s++) if (slot[s] === s && waiting[s] === 0) queue[tail++] = s
  for (let head = 0; head < tail; head++) {
    const s = queue[head]!
    const done = earliest[s]! + span[s]!
    finish[s] = done
    for (let e = first[s]!; e < first[s + 1]!; e++) {
      const succ = successors[e]!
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
  // Each id is listed once: known ids are marked by slot, unknown ones kept
  // in a set (as a set would, -0 is listed as 0).
  const end_id = tasks[end]!.id
  const result: number[] = [end_id === 0 ? 0 : end_id]
  const listed = carve(n)
  let unknown: Set<number> | null = null
  const stack = carve(n)
  const next = carve(n)
  listed[end] = 1
  stack[0] = end
  next[0] = link_start[end]!
  let depth = 1
  while (depth > 0) {
    const s = stack[depth - 1]!
    const e = next[depth - 1]!
    if (e >= link_start[s + 1]!) {
      depth--
      continue
    }
    next[depth - 1] = e + 1
    const id = lists[s]![e - link_start[s]!]!
    const p = link_slot[e]!
    if (p < 0) {
      unknown ??= new Set()
      if (unknown.has(id)) continue
      unknown.add(id)
    } else {
      if (listed[p]) continue
      listed[p] = 1
      if (Math.abs(finish[p]! - earliest[s]!) <= TOLERANCE) {
        stack[depth] = p
        next[depth] = link_start[p]!
        depth++
      }
    }
    result.push(id === 0 ? 0 : id)
  }
  return result
}
