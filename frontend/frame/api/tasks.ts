// Requests about tasks. Like every request module here, each function sends
// one request through the given protocol client and returns its promise;
// callers pass it to `attempt`, which turns a failure into the action's
// fixed message.

import type { AxiosInstance, AxiosResponse } from 'axios'
import type { NewTask, Rescheduled, Task } from './types'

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

export const update = (
  client: AxiosInstance,
  id: number,
  body: TaskUpdate,
): Promise<AxiosResponse<TaskAnswer>> => client.put(`/tasks/${id}`, body)

/** 204 without a body, or 200 with the tasks the deletion moved. */
export const remove = (
  client: AxiosInstance,
  id: number,
): Promise<AxiosResponse<Rescheduled | null>> => client.delete(`/tasks/${id}`)
