// What a task table cell shows, what its in-place field starts with, and
// how a typed value becomes a task form for the one save path. Pure. The
// form is refused with the editor's own rules and messages; predecessors
// follow the editor's choices (no task itself, no milestone), written as
// the tasks' ordinals in the whole list, as the editor's labels number them.

import type { Task } from '@frame/api/types'
import { day_number, day_text, type WorkingCalendar } from '@calendar/working_calendar'
import { task_duration } from '@calendar/duration'
import { form_error, form_from_task, predecessor_options } from './editor'
import type { TaskForm } from './state'
import type { ColumnKey } from './grid_columns'

export const DATE_FORMAT = '日期应为 YYYY-MM-DD'
export const PROGRESS_RANGE = '进度应为 0 到 100 的整数'
export const PREDECESSOR_FORMAT = '前置任务应为以逗号分隔的序号'
export const no_such_ordinal = (n: number) => `没有序号为 ${n} 的任务`
export const not_a_predecessor = (n: number) => `#${n} 不能作为前置任务`

/** The dates a row shows: a dragged bar's preview, else the task's. */
export interface CellDates {
  start_date: string
  end_date: string
}

export interface CellContext {
  calendar: WorkingCalendar
  /** Ordinal (1-based, in the whole list) of a task id. */
  ordinal_of(id: number): number | undefined
}

/** Working days of the project's calendar from start to end; 0 for a milestone. */
export function duration_days(
  task: Pick<Task, 'is_milestone'>,
  dates: CellDates,
  calendar: WorkingCalendar,
): number | null {
  return task_duration(calendar, { ...dates, is_milestone: task.is_milestone })
}

/** "3, 5": the predecessors' ordinals; a link to a task not loaded shows its id. */
export function predecessor_ordinals(
  ids: readonly number[] | null | undefined,
  ordinal_of: (id: number) => number | undefined,
): string {
  return (ids ?? []).map((id) => String(ordinal_of(id) ?? `ID:${id}`)).join(', ')
}

/** The text a cell shows; `row` is the row's position among the shown rows. */
export function cell_text(
  key: ColumnKey,
  task: Task,
  row: number,
  dates: CellDates,
  context: CellContext,
): string {
  switch (key) {
    case 'index':
      return String(row + 1)
    case 'name':
      return task.name
    case 'start':
      return dates.start_date
    case 'end':
      return dates.end_date
    case 'duration': {
      const days = duration_days(task, dates, context.calendar)
      return days === null ? '' : `${days} 天`
    }
    case 'progress':
      return `${Number(task.progress) || 0}%`
    case 'assignee':
      return task.assignee_name ?? ''
    case 'predecessors':
      return predecessor_ordinals(task.dependencies, context.ordinal_of)
  }
}

/** What the in-place field starts with. */
export function edit_text(key: ColumnKey, task: Task, context: CellContext): string {
  if (key === 'progress') return String(Number(task.progress) || 0)
  return cell_text(key, task, 0, task, context)
}

export type CellOutcome = { form: TaskForm } | { error: string }

/** The whole list, for the predecessor rules. */
export interface ApplyContext {
  tasks: readonly Task[]
}

function read_date(text: string): string | { error: string } {
  const trimmed = text.trim()
  if (trimmed === '') return ''
  const day = day_number(trimmed)
  return day === null ? { error: DATE_FORMAT } : day_text(day)
}

function read_progress(text: string): number | { error: string } {
  const trimmed = text.trim().replace(/%$/, '').trim()
  if (!/^\d{1,3}$/.test(trimmed) || Number(trimmed) > 100) return { error: PROGRESS_RANGE }
  return Number(trimmed)
}

function read_predecessors(
  text: string,
  task: Task,
  tasks: readonly Task[],
): number[] | { error: string } {
  const allowed = new Set(predecessor_options(tasks, task.id).map((o) => o.value))
  const kept = new Set(task.dependencies ?? [])
  const ids: number[] = []
  for (const token of text.split(/[,，、\s]+/).filter(Boolean)) {
    const by_id = /^ID:(\d+)$/i.exec(token)
    if (by_id) {
      // A link to a task that is not loaded stays as it was; none is made.
      const id = Number(by_id[1])
      if (!kept.has(id)) return { error: PREDECESSOR_FORMAT }
      if (!ids.includes(id)) ids.push(id)
      continue
    }
    const match = /^#?(\d+)$/.exec(token)
    if (!match) return { error: PREDECESSOR_FORMAT }
    const ordinal = Number(match[1])
    const target = tasks[ordinal - 1]
    if (!target) return { error: no_such_ordinal(ordinal) }
    if (!allowed.has(target.id)) return { error: not_a_predecessor(ordinal) }
    if (!ids.includes(target.id)) ids.push(target.id)
  }
  return ids
}

/**
 * The task's form with one cell's typed value, or why it is refused: first
 * the cell's own reading, then the editor's rules for the whole form.
 */
export function apply_cell(
  key: ColumnKey,
  task: Task,
  text: string,
  context: ApplyContext,
): CellOutcome {
  const form = form_from_task(task)
  const failed = (value: unknown): value is { error: string } =>
    typeof value === 'object' && value !== null && 'error' in value
  switch (key) {
    case 'name':
      form.name = text
      break
    case 'start':
    case 'end': {
      const date = read_date(text)
      if (failed(date)) return date
      if (key === 'start') form.start_date = date
      else form.end_date = date
      break
    }
    case 'progress': {
      const progress = read_progress(text)
      if (failed(progress)) return progress
      form.progress = progress
      break
    }
    case 'assignee':
      // A name of no resource is created on save, as the editor does.
      form.assignee_id = text.trim() === '' ? null : text
      break
    case 'predecessors': {
      const ids = read_predecessors(text, task, context.tasks)
      if (failed(ids)) return ids
      form.dependencies = ids
      break
    }
    default:
      return { error: '' }
  }
  const refused = form_error(form)
  return refused ? { error: refused } : { form }
}
