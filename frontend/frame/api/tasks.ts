// Requests about tasks. Like every request module here, each function sends
// one request through the given protocol client and returns its promise;
// callers pass it to `attempt`, which turns a failure into the action's
// fixed message.

import type { AxiosInstance, AxiosResponse } from 'axios'
import { version_headers } from './gestures'
import type { NewTask, OutlineAnswer, Rescheduled, Task } from './types'

/**
 * Working days from the start, in place of `end_date` (never both): the
 * service works out the end from the project's calendar.
 */
interface DurationField {
  duration?: number
}

/** Body of PUT /tasks/{id}: the fields to change, and only those. */
export type TaskUpdate = Partial<Omit<Task, 'assignee_name'>> & DurationField

/** A stored task as answered, with the other tasks the change moved. */
export type TaskAnswer = Partial<Task> & Rescheduled

export const list = (client: AxiosInstance, project_id: string): Promise<AxiosResponse<Task[]>> =>
  client.get('/tasks', { params: { project_id } })

export const create = (
  client: AxiosInstance,
  body: NewTask & DurationField,
): Promise<AxiosResponse<TaskAnswer>> => client.post('/tasks', body)

/** `version`: the task as last seen; the service refuses the change (409) once it differs. */
export const update = (
  client: AxiosInstance,
  id: number,
  body: TaskUpdate,
  version?: number,
): Promise<AxiosResponse<TaskAnswer>> =>
  client.put(`/tasks/${id}`, body, { headers: version_headers(version) })

/** What becomes of a summary's children when it is deleted. */
export type DeleteChildren = 'keep' | 'delete'

/** 204 without a body, or 200 with the tasks the deletion moved or changed. */
export const remove = (
  client: AxiosInstance,
  id: number,
  children?: DeleteChildren,
): Promise<AxiosResponse<Rescheduled | null>> =>
  children ? client.delete(`/tasks/${id}`, { params: { children } }) : client.delete(`/tasks/${id}`)

/** Moves a task with its subtree under `parent_id` (null: the top level) at `position`. */
export const move = (
  client: AxiosInstance,
  id: number,
  place: { parent_id: number | null; position: number },
): Promise<AxiosResponse<OutlineAnswer>> => client.post(`/tasks/${id}/move`, place)

/** Moves a task, or every leaf of a summary, by working days. */
export const shift = (
  client: AxiosInstance,
  id: number,
  days: number,
  version?: number,
): Promise<AxiosResponse<OutlineAnswer>> =>
  client.post(`/tasks/${id}/shift`, { days }, { headers: version_headers(version) })
