// The workspace's requests to the backend service, one function each. They
// return the raw request promise; callers pass it to `attempt`, which turns a
// failure into the fixed message of the action.

import type { AxiosInstance, AxiosResponse } from 'axios'
import type { Baseline, NewTask, Resource, Task } from '@frame/api/types'

export type TaskUpdate = Partial<Omit<Task, 'assignee_name'>>

export const fetch_tasks = (
  client: AxiosInstance,
  project_id: string,
): Promise<AxiosResponse<Task[]>> => client.get('/tasks', { params: { project_id } })

export const fetch_resources = (
  client: AxiosInstance,
  project_id: string,
): Promise<AxiosResponse<Resource[] | null>> => client.get('/resources', { params: { project_id } })

export const fetch_baselines = (
  client: AxiosInstance,
  project_id: string,
): Promise<AxiosResponse<Baseline[] | null>> => client.get('/baselines', { params: { project_id } })

export const create_task = (
  client: AxiosInstance,
  body: NewTask,
): Promise<AxiosResponse<unknown>> => client.post('/tasks', body)

export const update_task = (
  client: AxiosInstance,
  id: number,
  body: TaskUpdate,
): Promise<AxiosResponse<unknown>> => client.put(`/tasks/${id}`, body)

export const delete_task = (client: AxiosInstance, id: number): Promise<AxiosResponse<unknown>> =>
  client.delete(`/tasks/${id}`)

export const create_resource = (
  client: AxiosInstance,
  body: { name: string; role: string; project_id: number },
): Promise<AxiosResponse<Resource>> => client.post('/resources', body)
