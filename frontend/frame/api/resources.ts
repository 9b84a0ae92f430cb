// Requests about a project's resources (the people tasks are assigned to).

import type { AxiosInstance, AxiosResponse } from 'axios'
import type { Resource } from './types'

/** Body of POST /resources. */
export interface NewResource {
  name: string
  role: string
  project_id: number
}

/** The project's resources; the service may answer null for none. */
export const list = (
  client: AxiosInstance,
  project_id: string,
): Promise<AxiosResponse<Resource[] | null>> => client.get('/resources', { params: { project_id } })

export const create = (
  client: AxiosInstance,
  body: NewResource,
): Promise<AxiosResponse<Resource>> => client.post('/resources', body)

export const remove = (client: AxiosInstance, id: number): Promise<AxiosResponse<unknown>> =>
  client.delete(`/resources/${id}`)
