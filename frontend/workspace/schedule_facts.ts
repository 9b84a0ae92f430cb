// The service's schedule facts of a project that schedules automatically:
// each task's total float, the critical tasks, the links a manual task
// violates. Read once per answer into lookups the list and chart use.

import type { Schedule } from '@frame/api/types'

export interface ScheduleFacts {
  /** Total float in working days by task id. */
  readonly floats: ReadonlyMap<number, number>
  /** Ids of the critical tasks, in the service's order. */
  readonly critical: readonly number[]
  /** `link_key` of each violated link. */
  readonly violated: ReadonlySet<string>
}

export const NO_FACTS: ScheduleFacts = { floats: new Map(), critical: [], violated: new Set() }

/** The key of a link between two tasks. */
export const link_key = (predecessor_id: number, successor_id: number): string =>
  `${predecessor_id}>${successor_id}`

/** Facts of a schedule answer; entries of the wrong shape are passed over. */
export function read_facts(answer: Partial<Schedule> | null | undefined): ScheduleFacts {
  const floats = new Map<number, number>()
  const critical: number[] = []
  for (const t of Array.isArray(answer?.tasks) ? answer.tasks : []) {
    if (typeof t?.id !== 'number') continue
    if (typeof t.total_float === 'number') floats.set(t.id, t.total_float)
    if (t.critical === true) critical.push(t.id)
  }
  const violated = new Set<string>()
  for (const l of Array.isArray(answer?.violated_links) ? answer.violated_links : []) {
    if (typeof l?.predecessor_id === 'number' && typeof l.successor_id === 'number') {
      violated.add(link_key(l.predecessor_id, l.successor_id))
    }
  }
  return { floats, critical, violated }
}
