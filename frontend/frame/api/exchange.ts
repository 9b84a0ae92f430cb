// Requests that move a project's data in and out as files: the spreadsheet
// export, the spreadsheet import and the JSON backup.

import type { AxiosInstance, AxiosResponse } from 'axios'
import { API_BASE } from './client'

/** The spreadsheet of the project's tasks, as the service wrote it. */
export const export_tasks = (
  client: AxiosInstance,
  project_id: string,
): Promise<AxiosResponse<ArrayBuffer>> =>
  client.get('/export/tasks', { params: { project_id }, responseType: 'arraybuffer' })

/** The import upload goes straight to the service, past the protocol client. */
export const IMPORT_URL = `${API_BASE}/import/tasks`

/** The project's backup document. */
export const backup = (
  client: AxiosInstance,
  project_id: string,
): Promise<AxiosResponse<unknown>> => client.post('/backup', undefined, { params: { project_id } })
