// Resources as the dialog sees them: the check of a name before it is added,
// and how many loaded tasks each resource is assigned to.

import type { Resource, Task } from '@frame/api/types'

/**
 * Why a typed name cannot be added, or null when it can. A blank name counts
 * as empty; a name is taken when an existing one equals it after trimming
 * (letter case matters).
 */
export function resource_name_problem(
  input: string,
  resources: readonly Pick<Resource, 'name'>[],
): '请输入资源名称' | '资源已存在' | null {
  const name = input.trim()
  if (name === '') return '请输入资源名称'
  if (resources.some((r) => r.name === name)) return '资源已存在'
  return null
}

/** "关联任务": the number of tasks assigned to each resource id. */
export function assigned_task_counts(
  tasks: readonly Pick<Task, 'assignee_id'>[],
): Map<number, number> {
  const counts = new Map<number, number>()
  for (const { assignee_id } of tasks) {
    if (assignee_id !== null && assignee_id !== undefined)
      counts.set(assignee_id, (counts.get(assignee_id) ?? 0) + 1)
  }
  return counts
}
