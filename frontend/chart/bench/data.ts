// A large project for timing the chart: tasks spread over a year, with
// links to earlier tasks only.

import type { Task } from '@frame/api/types'
import { format_day, parse_day } from '@calendar/days'

const STATUSES = ['not_started', 'in_progress', 'completed', 'delayed']

/** A small deterministic generator, so every run draws the same project. */
function generator(seed: number) {
  let s = seed >>> 0
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0
    return s / 2 ** 32
  }
}

export function big_project(task_count: number, link_count: number, seed = 7): Task[] {
  const random = generator(seed)
  const first = parse_day('2024-01-01')
  const tasks: Task[] = []
  for (let i = 0; i < task_count; i++) {
    const start = first + Math.floor(random() * 360)
    const length = Math.floor(random() * 12)
    tasks.push({
      id: i + 1,
      name: `任务 ${i + 1}`,
      start_date: format_day(start),
      end_date: format_day(start + length),
      progress: Math.floor(random() * 101),
      status: STATUSES[i % 4]!,
      notes: null,
      is_milestone: i % 25 === 0,
      assignee_id: null,
      assignee_name: null,
      color: '#6366f1',
      dependencies: [],
    })
  }
  for (let k = 0; k < link_count; k++) {
    const j = 1 + Math.floor(random() * (task_count - 1))
    const p = Math.floor(random() * j)
    tasks[j]!.dependencies.push(tasks[p]!.id)
  }
  return tasks
}
