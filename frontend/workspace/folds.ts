// Which summaries are folded, remembered per project on this machine.

export const collapsed_key = (project_id: string) => `gantt_collapsed_${project_id}`

/** The remembered folds; none when nothing (or nothing readable) is stored. */
export function read_collapsed(storage: Pick<Storage, 'getItem'>, project_id: string): number[] {
  try {
    const value: unknown = JSON.parse(storage.getItem(collapsed_key(project_id)) ?? '[]')
    return Array.isArray(value) ? value.filter((id): id is number => Number.isInteger(id)) : []
  } catch {
    return []
  }
}

export function write_collapsed(
  storage: Pick<Storage, 'setItem' | 'removeItem'>,
  project_id: string,
  ids: readonly number[],
): void {
  try {
    if (ids.length === 0) storage.removeItem(collapsed_key(project_id))
    else storage.setItem(collapsed_key(project_id), JSON.stringify(ids))
  } catch {
    // A store that refuses writes only costs the memory of the folds.
  }
}
