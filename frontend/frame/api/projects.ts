// Requests about projects, as the workspace needs them.

import type { AxiosInstance, AxiosResponse } from 'axios'
import type { Project } from './types'

export const list = (client: AxiosInstance): Promise<AxiosResponse<Project[]>> =>
  client.get('/projects')
