// The plan as a tree: the order of the rows (depth first, siblings by their
// position), each row's level and WBS code, which rows a fold hides and which
// rows a filter keeps. The list, the table and the chart all draw the rows
// worked out here. Linear in the number of tasks; a plan without parents
// comes out in the service's order, every row at level 0.

import { URGENCY_SEVERITY, type UrgencyClass } from '@tasks/urgency'

export interface TreeTask {
  id: number
  parent_id?: number | null
  position?: number | null
  is_summary?: boolean | null
}

export interface TreeRow<T extends TreeTask = TreeTask> {
  task: T
  /** The task's place in the list handed in. */
  index: number
  /** 0 at the top level. */
  level: number
  /** "1", "1.2", "1.2.3": the place in the whole plan, whatever is shown. */
  wbs: string
  is_summary: boolean
  /** Shown only as the context of a filter's match. */
  muted: boolean
  /** A summary whose subtree is folded away. */
  collapsed: boolean
}

/** A task's parent id, or null for the top level and for a parent not loaded. */
function parent_of(task: TreeTask, ids: ReadonlySet<number>): number | null {
  const parent = task.parent_id
  return parent != null && parent !== task.id && ids.has(parent) ? parent : null
}

/** Children of each parent (null: the top level), each in sibling order. */
export function children_index<T extends TreeTask>(tasks: readonly T[]): Map<number | null, T[]> {
  const ids = new Set<number>()
  for (const task of tasks) ids.add(task.id)
  const children = new Map<number | null, T[]>()
  for (const task of tasks) {
    const parent = parent_of(task, ids)
    const list = children.get(parent)
    if (list) list.push(task)
    else children.set(parent, [task])
  }
  for (const list of children.values()) {
    // Stored positions come in order nearly always: sort only when they do not.
    let ordered = true
    for (let i = 1; i < list.length && ordered; i++)
      ordered = (list[i - 1]!.position ?? i - 1) <= (list[i]!.position ?? i)
    if (!ordered) {
      const place = new Map(list.map((t, i) => [t, i]))
      list.sort((a, b) => (a.position ?? place.get(a)!) - (b.position ?? place.get(b)!))
    }
  }
  return children
}

/**
 * The list index of a task id. Ids are mostly small numbers, which index an
 * array far faster than a map; a plan without parents needs neither.
 */
function id_index(tasks: readonly TreeTask[]): (id: number) => number | undefined {
  let max = 0
  let parents = false
  for (const task of tasks) {
    if (task.parent_id != null) parents = true
    if (task.id > max) max = task.id
  }
  if (!parents) return () => undefined
  if (Number.isInteger(max) && max <= 8 * tasks.length + 65_536) {
    const index = new Int32Array(max + 1).fill(-1)
    for (let i = 0; i < tasks.length; i++) {
      const id = tasks[i]!.id
      if (Number.isInteger(id) && id >= 0) index[id] = i
    }
    return (id) => {
      const i = Number.isInteger(id) && id >= 0 && id <= max ? index[id]! : -1
      return i < 0 ? undefined : i
    }
  }
  const index = new Map<number, number>()
  for (let i = 0; i < tasks.length; i++) index.set(tasks[i]!.id, i)
  return (id) => index.get(id)
}

/**
 * Every task as a row of the whole tree, in tree order. A task that no
 * root reaches (a loop of parents in bad data) is kept, at the top level.
 */
export function tree_rows<T extends TreeTask>(tasks: readonly T[]): TreeRow<T>[] {
  const n = tasks.length
  // Worked on list indexes throughout: a plan may hold tens of thousands.
  const at = id_index(tasks)
  const parent = new Int32Array(n)
  const kids = new Int32Array(n)
  let tops = 0
  for (let i = 0; i < n; i++) {
    const task = tasks[i]!
    const p = task.parent_id != null && task.parent_id !== task.id ? at(task.parent_id) : undefined
    parent[i] = p ?? -1
    if (p === undefined) tops++
    else kids[p]!++
  }
  // Children of each task (and the top level, last) as runs of one array.
  const first = new Int32Array(n + 2)
  for (let i = 0; i < n; i++) first[i + 1] = first[i]! + kids[i]!
  first[n + 1] = first[n]! + tops
  const fill = first.slice(0, n + 1)
  const order = new Int32Array(n)
  for (let i = 0; i < n; i++) order[fill[parent[i]! < 0 ? n : parent[i]!]!++] = i
  const place = (i: number, k: number) => tasks[i]!.position ?? k
  for (let p = 0; p <= n; p++) {
    const from = first[p]!
    const to = first[p + 1]!
    // Stored positions come in order nearly always: sort only when they do not.
    let ordered = true
    for (let k = from + 1; k < to && ordered; k++)
      ordered = place(order[k - 1]!, k - 1) <= place(order[k]!, k)
    if (!ordered) {
      const run = Array.from(order.subarray(from, to))
      const key = new Map(run.map((i, k) => [i, place(i, k)]))
      run.sort((a, b) => key.get(a)! - key.get(b)! || a - b)
      order.set(run, from)
    }
  }
  const out: TreeRow<T>[] = []
  const seen = new Uint8Array(n)
  let top = 0
  // An explicit stack: a plan may be deeper than the call stack.
  const walk = (from: number, to: number, list: Int32Array) => {
    const stack = [{ k: from, to, list, prefix: '', level: 0, count: 0 }]
    while (stack.length > 0) {
      const frame = stack[stack.length - 1]!
      if (frame.k >= frame.to) {
        stack.pop()
        continue
      }
      const i = frame.list[frame.k++]!
      if (seen[i]) continue
      seen[i] = 1
      frame.count++
      const wbs = frame.level === 0 ? String(++top) : frame.prefix + String(frame.count)
      const task = tasks[i]!
      const has_kids = first[i + 1]! > first[i]!
      out.push({
        task,
        index: i,
        level: frame.level,
        wbs,
        is_summary: has_kids || Boolean(task.is_summary),
        muted: false,
        collapsed: false,
      })
      if (has_kids) {
        const level = frame.level + 1
        stack.push({
          k: first[i]!,
          to: first[i + 1]!,
          list: order,
          prefix: wbs + '.',
          level,
          count: 0,
        })
      }
    }
  }
  walk(first[n]!, first[n + 1]!, order)
  if (out.length < n) {
    const rest = Int32Array.from({ length: n }, (_, i) => i).filter((i) => !seen[i])
    walk(0, rest.length, rest)
  }
  return out
}

/**
 * The rows to show: the tree without the subtrees of folded summaries, and,
 * when `matches` is given, only the matching rows and their ancestors (the
 * ancestors that do not match themselves drawn muted).
 */
export function visible_rows<T extends TreeTask>(
  rows: readonly TreeRow<T>[],
  collapsed: ReadonlySet<number>,
  matches?: ((task: T, index: number) => boolean) | null,
): TreeRow<T>[] {
  let keep: Uint8Array | null = null
  if (matches) {
    // 1: matches; 2: an ancestor of a match. Walk back so each row knows
    // whether anything below it is kept: a row is kept when it matches or
    // when the next deeper row after it (its first descendant kept) is.
    keep = new Uint8Array(rows.length)
    // For each level, whether a kept row was seen below the current row.
    const below: boolean[] = []
    for (let i = rows.length - 1; i >= 0; i--) {
      const row = rows[i]!
      const level = row.level
      const child_kept = below[level + 1] === true
      below.length = level + 1
      const hit = matches(row.task, row.index)
      keep[i] = hit ? 1 : child_kept ? 2 : 0
      below[level] = below[level] === true || keep[i] !== 0
    }
  }
  const out: TreeRow<T>[] = []
  let hide_below = -1
  for (let i = 0; i < rows.length; i++) {
    const row = rows[i]!
    if (hide_below >= 0) {
      if (row.level > hide_below) continue
      hide_below = -1
    }
    if (keep && keep[i] === 0) continue
    const folded = row.is_summary && collapsed.has(row.task.id)
    if (folded) hide_below = row.level
    const muted = keep !== null && keep[i] === 2
    out.push(muted || folded ? { ...row, muted, collapsed: folded } : row)
  }
  return out
}

/**
 * The links of tasks hidden by folds, to be drawn at the folded summary
 * shown for them: which summary stands in for each hidden task, and the
 * predecessors of each summary's hidden tasks. Null when nothing is folded.
 */
export function folded_links<T extends TreeTask & { dependencies?: readonly number[] | null }>(
  rows: readonly TreeRow<T>[],
  shown: readonly TreeRow<T>[],
): { stand_in: Map<number, number>; inner_deps: Map<number, number[]> } | null {
  const folded = new Set<number>()
  for (const row of shown) if (row.collapsed) folded.add(row.task.id)
  if (folded.size === 0) return null
  const stand_in = new Map<number, number>()
  const inner_deps = new Map<number, number[]>()
  let summary = -1
  let level = -1
  for (const row of rows) {
    if (summary >= 0 && row.level > level) {
      stand_in.set(row.task.id, summary)
      const deps = row.task.dependencies
      if (deps && deps.length > 0) inner_deps.get(summary)!.push(...deps)
      continue
    }
    summary = -1
    if (folded.has(row.task.id)) {
      summary = row.task.id
      level = row.level
      inner_deps.set(summary, [])
    }
  }
  return { stand_in, inner_deps }
}

/**
 * Each summary's urgency class: the worst of the leaves below it. One pass:
 * each leaf is classified once (`classify` is handed the task and its place
 * in the list) and its severity handed up as its summaries close, so a deep
 * plan costs no more than its leaves.
 */
export function summary_urgency<T extends TreeTask>(
  rows: readonly TreeRow<T>[],
  classify: (task: T, index: number) => UrgencyClass,
): Map<number, UrgencyClass> {
  const out = new Map<number, UrgencyClass>()
  const none = URGENCY_SEVERITY.length
  // The open summaries, outermost first, each with the worst severity
  // (an index into URGENCY_SEVERITY) found below it so far.
  const open: TreeRow<T>[] = []
  const worst: number[] = []
  const close = () => {
    const summary = open.pop()!
    const severity = worst.pop()!
    if (severity === none) return
    out.set(summary.task.id, URGENCY_SEVERITY[severity]!)
    const up = worst.length - 1
    if (up >= 0 && severity < worst[up]!) worst[up] = severity
  }
  for (const row of rows) {
    while (open.length > 0 && open[open.length - 1]!.level >= row.level) close()
    if (row.is_summary) {
      open.push(row)
      worst.push(none)
      continue
    }
    if (open.length === 0) continue
    const severity = URGENCY_SEVERITY.indexOf(classify(row.task, row.index))
    const at = worst.length - 1
    if (severity >= 0 && severity < worst[at]!) worst[at] = severity
  }
  while (open.length > 0) close()
  return out
}
