// What the resource dialog does: add, delete one, delete the ticked ones.
// Every change reloads the resources; deletions reload the tasks too, since
// the service clears the deleted resources from their tasks.

import type { AxiosInstance } from 'axios'
import { attempt } from '@frame/api/client'
import { gesture_client, type GestureSource } from '@frame/api/gestures'
import * as resource_requests from '@frame/api/resources'
import type { Resource, Task } from '@frame/api/types'
import { notify_error, notify_success, notify_warning } from '@frame/notify'
import { delete_in_turn, is_already_gone } from './batch'
import { confirm_action, type Confirm } from './confirm'
import { resource_name_problem } from './resources'

/** The part of the workspace that the resource actions read and write. */
export interface ResourceWorkspace extends GestureSource {
  client: AxiosInstance
  current_project_id: string
  resource_list: Resource[]
  task_list: Task[]
  resource_name_input: string
  resource_role_input: string
  ticked_resource_ids: number[]
  reload_resources: () => Promise<void>
  reload_tasks: () => Promise<void>
}

function reload_after_delete(ws: ResourceWorkspace): void {
  void ws.reload_resources()
  void ws.reload_tasks()
}

/** "添加" or Enter: the trimmed name with the role as typed. */
export async function add_resource(ws: ResourceWorkspace): Promise<void> {
  const problem = resource_name_problem(ws.resource_name_input, ws.resource_list)
  if (problem !== null) {
    notify_warning(problem)
    return
  }
  const body = {
    name: ws.resource_name_input.trim(),
    role: ws.resource_role_input,
    project_id: Number(ws.current_project_id),
  }
  const outcome = await attempt(
    resource_requests.create(gesture_client(ws, 'resource'), body),
    '添加失败',
  )
  if (!outcome.ok) return
  notify_success('资源已添加')
  ws.resource_name_input = ''
  ws.resource_role_input = ''
  void ws.reload_resources()
}

/** "删除" in a row, without confirmation. */
export async function delete_resource(ws: ResourceWorkspace, id: number): Promise<void> {
  const outcome = await attempt(resource_requests.remove(gesture_client(ws, 'resource'), id))
  if (!outcome.ok && !is_already_gone(outcome.error)) {
    notify_error('删除失败')
    return
  }
  notify_success('资源已删除')
  ws.ticked_resource_ids = ws.ticked_resource_ids.filter((ticked) => ticked !== id)
  reload_after_delete(ws)
}

/**
 * "🗑️ 批量删除({n})", after confirmation. Reports the resources really
 * deleted, and the failures apart.
 */
export async function delete_ticked_resources(
  ws: ResourceWorkspace,
  confirm: Confirm = confirm_action,
): Promise<void> {
  const ids = [...ws.ticked_resource_ids]
  if (ids.length === 0) return
  const question = `确定删除选中的 ${ids.length} 个资源？关联的任务负责人将被清除。`
  if (!(await confirm(question, '批量删除'))) return
  const client = gesture_client(ws, 'resource')
  const { deleted, failed } = await delete_in_turn(ids, (id) =>
    resource_requests.remove(client, id),
  )
  if (deleted.length > 0) notify_success(`已删除 ${deleted.length} 个资源`)
  if (failed.length > 0) notify_error(`${failed.length} 个资源删除失败`)
  ws.ticked_resource_ids = []
  reload_after_delete(ws)
}
