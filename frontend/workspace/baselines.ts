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
