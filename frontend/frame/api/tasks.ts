// Requests about tasks. Like every request module here, each function sends
// one request through the given protocol client and returns its promise;
// callers pass it to `attempt`, which turns a failure into the action's
// fixed message.

import type { AxiosInstance, AxiosResponse } from 'axios'
import type { NewTask, Task } from './types'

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

export const remove = (client: AxiosInstance, id: number): Promise<AxiosResponse<unknown>> =>
  client.delete(`/tasks/${id}`)
