// What the working-calendar dialog does: load the project's calendar, read
// an .ics file's holidays through the service, save the calendar as a whole.

import type { AxiosInstance } from 'axios'
import * as calendar_requests from '@frame/api/calendar'
import { gesture_client, type GestureSource } from '@frame/api/gestures'
import type { CalendarBody, CalendarException } from '@frame/api/calendar'
import { error_detail } from '@frame/api/errors'
import { notify_error, notify_success, notify_warning } from '@frame/notify'

export interface CalendarWorkspace extends GestureSource {
  client: AxiosInstance
  current_project_id: string
  /** Takes in the tasks a saved calendar moved. */
  take_answer?: (answer: unknown) => void
}

/** An .ics file larger than this is not a holiday list. */
export const ICS_MAX_BYTES = 512 * 1024

/** The stored calendar with its version, or null (and a message) when it cannot be read. */
export async function load_calendar(
  ws: CalendarWorkspace,
): Promise<(CalendarBody & { version?: number }) | null> {
  try {
    const { data } = await calendar_requests.get(ws.client, ws.current_project_id)
    return {
      working_weekdays: data.working_weekdays,
      exceptions: data.exceptions,
      version: data.version,
    }
  } catch (error) {
    notify_error(error_detail(error, '加载工作日历失败'))
    return null
  }
}

/** The exceptions of an .ics file, or null (and a message) when it cannot be read. */
export async function read_ics_file(
  ws: CalendarWorkspace,
  file: File,
): Promise<CalendarException[] | null> {
  if (file.size > ICS_MAX_BYTES) {
    notify_warning('日历文件过大（最大 512 KB）')
    return null
  }
  try {
    const { data } = await calendar_requests.read_ics(ws.client, await file.text())
    notify_success(`已从日历文件读入 ${data.exceptions.length} 个日期`)
    return data.exceptions
  } catch (error) {
    notify_error(error_detail(error, '读取日历文件失败'))
    return null
  }
}

/**
 * Saves the calendar, based on the `version` loaded (a calendar changed
 * meanwhile is refused with the service's message); true once stored.
 */
export async function save_calendar(
  ws: CalendarWorkspace,
  body: CalendarBody,
  version?: number,
): Promise<boolean> {
  if (body.working_weekdays.length === 0) {
    notify_warning('工作日历至少需要一个工作日')
    return false
  }
  try {
    const { data } = await calendar_requests.save(
      gesture_client(ws, 'calendar'),
      ws.current_project_id,
      body,
      version,
    )
    notify_success('工作日历已保存')
    ws.take_answer?.(data)
    return true
  } catch (error) {
    notify_error(error_detail(error, '保存工作日历失败'))
    return false
  }
}
