// Requests about baselines, the saved snapshots of a project's tasks.

import type { AxiosInstance, AxiosResponse } from 'axios'
import type { Baseline } from './types'

/** Body of POST /baselines: the service takes the snapshot itself. */
export interface NewBaseline {
  name: string
  project_id: number
}

/** The project's baselines; the service may answer null for none. */
export const list = (
  client: AxiosInstance,
  project_id: string,
): Promise<AxiosResponse<Baseline[] | null>> => client.get('/baselines', { params: { project_id } })

export const create = (client: AxiosInstance, body: NewBaseline): Promise<AxiosResponse<unknown>> =>
  client.post('/baselines', body)

export const remove = (client: AxiosInstance, id: number): Promise<AxiosResponse<unknown>> =>
  client.delete(`/baselines/${id}`)
