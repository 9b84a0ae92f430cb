// Baselines as the workspace holds them: the snapshot decoded into a list
// and the task count taken from it.

import type { Baseline, Task } from '@frame/api/types'

export type SnapshotEntry = Partial<Task> & { id: number }

export interface WorkspaceBaseline extends Omit<Baseline, 'snapshot'> {
  snapshot: SnapshotEntry[]
  task_count: number
}

/** A snapshot sent as a list or as the JSON text of one; anything else is empty. */
export function decode_snapshot(snapshot: unknown): SnapshotEntry[] {
  let value = snapshot
  if (typeof value === 'string') {
    try {
      value = JSON.parse(value)
    } catch {
      return []
    }
  }
  return Array.isArray(value) ? (value as SnapshotEntry[]) : []
}

export function decode_baselines(
  answer: readonly Baseline[] | null | undefined,
): WorkspaceBaseline[] {
  if (!Array.isArray(answer)) return []
  return answer.map((baseline) => {
    const snapshot = decode_snapshot(baseline.snapshot)
    return { ...baseline, snapshot, task_count: snapshot.length }
  })
}

/** Snapshot entries of the compared baseline by task id (a later entry wins). */
export function snapshot_map(
  baselines: readonly WorkspaceBaseline[],
  compare_id: number | null,
): Map<number, SnapshotEntry> {
  const map = new Map<number, SnapshotEntry>()
  if (compare_id === null) return map
  const baseline = baselines.find((b) => b.id === compare_id)
  for (const entry of baseline?.snapshot ?? []) {
    if (entry && typeof entry === 'object') map.set(entry.id, entry)
  }
  return map
}

/** Name of the compared baseline, or "基线" when none is compared or found. */
export function compare_name(
  baselines: readonly Pick<WorkspaceBaseline, 'id' | 'name'>[],
  compare_id: number | null,
): string {
  return baselines.find((b) => b.id === compare_id)?.name ?? '基线'
}

/** The ghost of a task: its entry in the compared baseline while ghosts are shown. */
export function ghost_entry(
  map: ReadonlyMap<number, SnapshotEntry>,
  show_baseline: boolean,
  task_id: number,
): SnapshotEntry | undefined {
  return show_baseline ? map.get(task_id) : undefined
}

/** Which baseline is compared, and whether its ghosts are drawn. */
export interface Comparison {
  compare_baseline_id: number | null
  show_baseline: boolean
}

/** After a load: the first baseline is compared when none is yet. */
export function compare_after_reload(
  baselines: readonly Pick<WorkspaceBaseline, 'id'>[],
  compare_id: number | null,
): number | null {
  return compare_id === null && baselines.length > 0 ? baselines[0]!.id : compare_id
}

/** "👁️ 查看": compare that baseline and show its ghosts. */
export function compare_after_view(id: number): Comparison {
  return { compare_baseline_id: id, show_baseline: true }
}

/**
 * After one baseline was deleted from `baselines` (the list before the
 * delete): deleting the compared one moves the comparison to the first other
 * baseline and hides the ghosts; deleting another changes nothing.
 */
export function compare_after_delete(
  current: Comparison,
  baselines: readonly Pick<WorkspaceBaseline, 'id'>[],
  deleted_id: number,
): Comparison {
  if (current.compare_baseline_id !== deleted_id) return { ...current }
  const other = baselines.find((b) => b.id !== deleted_id)
  return { compare_baseline_id: other?.id ?? null, show_baseline: false }
}

/**
 * After a batch delete: when the compared baseline is gone nothing is
 * compared (the next load picks the first remaining one) and ghosts hide.
 */
export function compare_after_batch_delete(
  current: Comparison,
  deleted_ids: readonly number[],
): Comparison {
  if (current.compare_baseline_id === null || !deleted_ids.includes(current.compare_baseline_id))
    return { ...current }
  return { compare_baseline_id: null, show_baseline: false }
}

/** "任务数": the count, or "-" for an empty snapshot. */
export function task_count_label(count: number): string {
  return count === 0 ? '-' : String(count)
}

const two = (n: number): string => String(n).padStart(2, '0')

/** "创建时间" in local time as 2024/05/01 14:30; "-" when absent. */
export function format_created_at(created_at: string | null | undefined): string {
  if (created_at === null || created_at === undefined || created_at === '') return '-'
  const moment = new Date(created_at)
  if (Number.isNaN(moment.getTime())) return created_at
  return (
    `${moment.getFullYear()}/${two(moment.getMonth() + 1)}/${two(moment.getDate())} ` +
    `${two(moment.getHours())}:${two(moment.getMinutes())}`
  )
}
