// The rows that both the task list and the chart show: the tasks of the
// list, in service order, that pass every filter that is not empty. The
// result holds the very records of the list, never copies.

import { classify_urgency, type ClassifiedTask, type UrgencyClass } from '@tasks/urgency'

export type FilterValue = string | number | null | undefined

export interface TaskFilters {
  search_keyword: string
  status_filter: FilterValue
  assignee_filter: FilterValue
  type_filter: FilterValue
  urgency_filter: FilterValue
}

export interface FilteredTask extends ClassifiedTask {
  name?: string | null
  assignee_id?: number | null
  is_milestone?: boolean | null
}

export const EMPTY_FILTERS: Readonly<TaskFilters> = {
  search_keyword: '',
  status_filter: '',
  assignee_filter: '',
  type_filter: '',
  urgency_filter: '',
}

function is_empty(value: FilterValue): boolean {
  return value === '' || value === null || value === undefined
}

/** The text the search box looks in, one per task, in list order. */
export function search_names(tasks: readonly FilteredTask[]): string[] {
  return tasks.map((task) => String(task.name ?? '').toLowerCase())
}

/**
 * The test of one task against the filters, or null when every filter is
 * empty. The task's index in the list picks its name from `names`, which
 * may hand in `search_names(tasks)` worked out before, so that a search
 * reads no record.
 */
export function task_matcher<T extends FilteredTask>(
  filters: TaskFilters,
  today?: number,
  names?: readonly string[],
  /** A task's urgency class, where it is not its own (a summary's). */
  urgency?: (task: T) => UrgencyClass | undefined,
): ((task: T, i: number) => boolean) | null {
  const keyword = filters.search_keyword ? filters.search_keyword.toLowerCase() : ''
  const { status_filter, assignee_filter, type_filter, urgency_filter } = filters
  const typed = type_filter === 'milestone' || type_filter === 'normal'
  if (
    !keyword &&
    is_empty(status_filter) &&
    is_empty(assignee_filter) &&
    !typed &&
    is_empty(urgency_filter)
  )
    return null
  return (task, i) => {
    if (keyword && !(names ? names[i]! : String(task.name ?? '').toLowerCase()).includes(keyword))
      return false
    if (!is_empty(status_filter) && task.status !== status_filter) return false
    if (!is_empty(assignee_filter) && task.assignee_id !== assignee_filter) return false
    if (type_filter === 'milestone' && !task.is_milestone) return false
    if (type_filter === 'normal' && task.is_milestone) return false
    if (
      !is_empty(urgency_filter) &&
      (urgency?.(task) ?? classify_urgency(task, today)) !== urgency_filter
    )
      return false
    return true
  }
}

/** The tasks that pass the filters, in list order (`names` as for `task_matcher`). */
export function filter_tasks<T extends FilteredTask>(
  tasks: readonly T[],
  filters: TaskFilters,
  today?: number,
  names?: readonly string[],
): T[] {
  const matches = task_matcher<T>(filters, today, names)
  return matches ? tasks.filter(matches) : tasks.slice()
}

/** Whether two lists hold the very same records in the same order. */
export function same_records<T>(a: readonly T[], b: readonly T[]): boolean {
  if (a.length !== b.length) return false
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false
  return true
}
