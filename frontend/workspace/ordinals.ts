// Ordinals count in the whole task list (1-based), not in the shown rows.

export interface NamedTask {
  id: number
  name?: string | null
}

/** Position of each id in the list, 1-based; the first task with an id wins. */
export function ordinal_index(tasks: readonly NamedTask[]): Map<number, number> {
  const index = new Map<number, number>()
  tasks.forEach((task, i) => {
    if (!index.has(task.id)) index.set(task.id, i + 1)
  })
  return index
}

/** "#3 需求评审" for the third task of the list. */
export function ordinal_label(ordinal: number, task: NamedTask): string {
  return `#${ordinal} ${task.name ?? ''}`
}

/** Predecessor ids as "#1 设计、ID:9": unknown ids show as "ID:" and the id. */
export function predecessor_text(
  ids: readonly number[] | null | undefined,
  tasks: readonly NamedTask[],
  index: Map<number, number> = ordinal_index(tasks),
): string {
  if (!ids || ids.length === 0) return ''
  return ids
    .map((id) => {
      const ordinal = index.get(id)
      return ordinal === undefined ? `ID:${id}` : ordinal_label(ordinal, tasks[ordinal - 1]!)
    })
    .join('、')
}
