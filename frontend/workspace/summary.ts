// The counters above the filter bar, always over the whole task and
// resource lists, never over the shown rows.

import { parse_day, today_day } from '@calendar/days'
import { classify_urgency, URGENCY_CLASSES, type UrgencyClass } from '@tasks/urgency'
import type { FilteredTask } from './filters'

export interface SummaryTask extends FilteredTask {
  dependencies?: readonly number[] | null
}

export interface Summary {
  urgency: Record<UrgencyClass, number>
  total: number
  milestone_total: number
  milestones_reached: number
  milestones_upcoming: number
  reach_rate: number
  normal_tasks: number
  dependent_tasks: number
  critical_path: number
  resources_overloaded: number
  resources_normal: number
  resources_idle: number
}

export const OVERLOAD_THRESHOLD = 5

/** Number of tasks assigned to each resource id. */
export function resource_loads(tasks: readonly SummaryTask[]): Map<number, number> {
  const loads = new Map<number, number>()
  for (const task of tasks) {
    if (task.assignee_id == null) continue
    loads.set(task.assignee_id, (loads.get(task.assignee_id) ?? 0) + 1)
  }
  return loads
}

/**
 * The counters over some tasks. `classes`, when given, holds each task's
 * urgency class, in the same order, as already worked out for today.
 */
export function summarize(
  tasks: readonly SummaryTask[],
  resources: readonly { id: number }[],
  critical_path_ids: readonly number[],
  today: number = today_day(),
  classes?: readonly UrgencyClass[],
): Summary {
  const urgency = Object.fromEntries(URGENCY_CLASSES.map((c) => [c, 0])) as Record<
    UrgencyClass,
    number
  >
  let milestone_total = 0
  let milestones_reached = 0
  let dependent_tasks = 0
  for (let i = 0; i < tasks.length; i++) {
    const task = tasks[i]!
    urgency[classes?.[i] ?? classify_urgency(task, today)]++
    if (task.is_milestone) {
      milestone_total++
      if (parse_day(task.end_date) <= today) milestones_reached++
    }
    if ((task.dependencies?.length ?? 0) > 0) dependent_tasks++
  }
  const loads = resource_loads(tasks)
  let resources_overloaded = 0
  let resources_normal = 0
  for (const resource of resources) {
    const load = loads.get(resource.id) ?? 0
    if (load >= OVERLOAD_THRESHOLD) resources_overloaded++
    else if (load >= 1) resources_normal++
  }
  return {
    urgency,
    total: tasks.length,
    milestone_total,
    milestones_reached,
    milestones_upcoming: milestone_total - milestones_reached,
    reach_rate:
      milestone_total === 0 ? 0 : Math.floor((milestones_reached / milestone_total) * 100 + 0.5),
    normal_tasks: tasks.length - milestone_total,
    dependent_tasks,
    critical_path: critical_path_ids.length,
    resources_overloaded,
    resources_normal,
    resources_idle: resources.length - resources_overloaded - resources_normal,
  }
}
