// Requests about tasks. Like every request module here, each function sends
// one request through the given protocol client and returns its promise;
// callers pass it to `attempt`, which turns a failure into the action's
// fixed message.

import type { AxiosInstance, AxiosResponse } from 'axios'
import type { NewTask, Task, TaskAnswer } from './types'

/** Body of PUT /tasks/{id}: the fields to change, and only those. */
export type TaskUpdate = Partial<Omit<Task, 'assignee_name'>>

export const list = (client: AxiosInstance, project_id: string): Promise<AxiosResponse<Task[]>> =>
  client.get('/tasks', { params: { project_id } })

export const create = (client: AxiosInstance, body: NewTask): Promise<AxiosResponse<unknown>> =>
  client.post('/tasks', body)

export const update = (
  client: AxiosInstance,
  id: number,
  body: TaskUpdate,
): Promise<AxiosResponse<unknown>> => client.put(`/tasks/${id}`, body)

/** What becomes of a summary's children when it is deleted. */
export type DeleteChildren = 'keep' | 'delete'

export const remove = (
  client: AxiosInstance,
  id: number,
  children?: DeleteChildren,
): Promise<AxiosResponse<unknown>> =>
  children ? client.delete(`/tasks/${id}`, { params: { children } }) : client.delete(`/tasks/${id}`)

/** Moves a task with its subtree under `parent_id` (null: the top level) at `position`. */
export const move = (
  client: AxiosInstance,
  id: number,
  place: { parent_id: number | null; position: number },
): Promise<AxiosResponse<TaskAnswer>> => client.post(`/tasks/${id}/move`, place)

/** Moves a task, or every leaf of a summary, by working days. */
export const shift = (
  client: AxiosInstance,
  id: number,
  days: number,
): Promise<AxiosResponse<TaskAnswer>> => client.post(`/tasks/${id}/shift`, { days })
