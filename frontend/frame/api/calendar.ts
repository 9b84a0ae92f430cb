// Requests about a project's working calendar: the weekdays worked (1 =
// Monday … 7 = Sunday) and dated exceptions, replaced as a whole.

import type { AxiosInstance, AxiosResponse } from 'axios'
import { version_headers } from './gestures'
import type { Rescheduled } from './types'

export interface CalendarException {
  /** YYYY-MM-DD */
  date: string
  /** A make-up working day (true) or a holiday (false). */
  working: boolean
}

export interface CalendarBody {
  working_weekdays: number[]
  exceptions: CalendarException[]
}

export interface ProjectCalendar extends CalendarBody {
  project_id: number
  version?: number
}

export const get = (
  client: AxiosInstance,
  project_id: string,
): Promise<AxiosResponse<ProjectCalendar>> => client.get(`/projects/${project_id}/calendar`)

export const save = (
  client: AxiosInstance,
  project_id: string,
  body: CalendarBody,
  version?: number,
): Promise<AxiosResponse<ProjectCalendar & Rescheduled>> =>
  client.put(`/projects/${project_id}/calendar`, body, { headers: version_headers(version) })

/** The holidays and make-up days of an iCalendar text, read by the service; nothing is stored. */
export const read_ics = (
  client: AxiosInstance,
  text: string,
): Promise<AxiosResponse<{ exceptions: CalendarException[] }>> =>
  client.post('/calendar/ics', { text })
