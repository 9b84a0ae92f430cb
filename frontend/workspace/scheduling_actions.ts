// The project's "⚙️ 自动排程" switch: the service places every automatic
// task when it is turned on, or refuses (links that form a cycle) and
// changes nothing.

import * as scheduling_requests from '@frame/api/scheduling'
import { gesture_client } from '@frame/api/gestures'
import { error_detail } from '@frame/api/errors'
import { notify_error } from '@frame/notify'
import type { Workspace } from './state'

export const SWITCH_FAILED = '切换自动排程失败'

/** Turns automatic scheduling on or off; true once the service agreed. */
export async function switch_scheduling(ws: Workspace, on: boolean): Promise<boolean> {
  try {
    const { data } = await scheduling_requests.set_scheduling(
      gesture_client(ws, 'scheduling'),
      ws.current_project_id,
      on,
    )
    ws.auto_schedule = typeof data?.auto_schedule === 'boolean' ? data.auto_schedule : on
    ws.take_answer(data)
    await ws.reload_schedule()
    return true
  } catch (error) {
    notify_error(error_detail(error, SWITCH_FAILED))
    return false
  }
}
