// Requests about a project's automatic scheduling: the switch, and the
// facts the service works out (total float, critical tasks, violated links).

import type { AxiosInstance, AxiosResponse } from 'axios'
import type { Rescheduled, Schedule } from './types'

export interface SchedulingAnswer extends Rescheduled {
  project_id: number
  auto_schedule: boolean
}

/** Turns automatic scheduling on or off; on places every automatic task. */
export const set_scheduling = (
  client: AxiosInstance,
  project_id: string,
  auto_schedule: boolean,
): Promise<AxiosResponse<SchedulingAnswer>> =>
  client.put(`/projects/${project_id}/scheduling`, { auto_schedule })

export const get_schedule = (
  client: AxiosInstance,
  project_id: string,
): Promise<AxiosResponse<Schedule>> => client.get(`/projects/${project_id}/schedule`)
