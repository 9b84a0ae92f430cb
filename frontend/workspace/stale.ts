// A write refused because its record changed meanwhile (409 with the stored
// record as `current`): the workspace takes the stored record in through its
// one answer path and says so.

import axios from 'axios'
import type { Task } from '@frame/api/types'
import { error_detail } from '@frame/api/errors'
import { notify_warning } from '@frame/notify'

/** The version of a task as the workspace last saw it: its loaded record's. */
export function version_of(list: readonly Task[], task: { id: number }): number | undefined {
  return list.find((t) => t.id === task.id)?.version ?? (task as Partial<Task>).version
}

export interface StaleAnswer {
  detail: string
  current: Task
}

/** The refusal's message and stored record, or null for any other failure. */
export function stale_answer(error: unknown): StaleAnswer | null {
  if (!axios.isAxiosError(error) || error.response?.status !== 409) return null
  const current = (error.response.data as { current?: unknown } | null)?.current as
    Partial<Task> | undefined
  if (typeof current !== 'object' || current === null || !Number.isInteger(current.id)) return null
  const name = typeof current.name === 'string' ? current.name : ''
  return {
    detail: error_detail(error, `任务「${name}」已被修改，已载入最新内容`),
    current: current as Task,
  }
}

/**
 * Takes in the stored record of a stale write and tells the user; the
 * record, or null when the failure was something else.
 */
export function take_stale(
  ws: { take_answer: (answer: unknown) => boolean },
  error: unknown,
): Task | null {
  const stale = stale_answer(error)
  if (!stale) return null
  ws.take_answer(stale.current)
  notify_warning(stale.detail)
  return stale.current
}
