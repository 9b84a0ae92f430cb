// What the baseline dialogs do: save, view, delete one, delete the ticked
// ones. Requests go through the workspace's protocol client; the comparison
// rules come from ./baselines.

import type { AxiosInstance } from 'axios'
import { attempt } from '@frame/api/client'
import { gesture_client, type GestureSource } from '@frame/api/gestures'
import * as baseline_requests from '@frame/api/baselines'
import { notify_error, notify_success, notify_warning } from '@frame/notify'
import { delete_in_turn, is_already_gone } from './batch'
import { confirm_action, type Confirm } from './confirm'
import {
  compare_after_batch_delete,
  compare_after_delete,
  compare_after_view,
  type WorkspaceBaseline,
} from './baselines'

/** The part of the workspace that the baseline actions read and write. */
export interface BaselineWorkspace extends GestureSource {
  client: AxiosInstance
  current_project_id: string
  baseline_list: WorkspaceBaseline[]
  compare_baseline_id: number | null
  show_baseline: boolean
  ticked_baseline_ids: number[]
  baseline_name_input: string
  baseline_save_visible: boolean
  reload_baselines: () => Promise<void>
}

/** "保存": the service snapshots the project's current tasks under the name. */
export async function save_baseline(ws: BaselineWorkspace): Promise<void> {
  const name = ws.baseline_name_input
  if (name === '') {
    notify_warning('请输入基线名称')
    return
  }
  const body = { name, project_id: Number(ws.current_project_id) }
  const outcome = await attempt(
    baseline_requests.create(gesture_client(ws, 'baseline'), body),
    '保存失败',
  )
  if (!outcome.ok) return
  notify_success('基线已保存')
  ws.baseline_save_visible = false
  ws.baseline_name_input = ''
  void ws.reload_baselines()
}

/** "👁️ 查看": compare this baseline and show its ghosts. */
export function view_baseline(ws: BaselineWorkspace, id: number): void {
  Object.assign(ws, compare_after_view(id))
}

/** "🗑️" in a row, after confirmation. A failure ends it silently. */
export async function delete_baseline(
  ws: BaselineWorkspace,
  baseline: Pick<WorkspaceBaseline, 'id' | 'name'>,
  confirm: Confirm = confirm_action,
): Promise<void> {
  if (!(await confirm(`确定删除基线"${baseline.name}"？`, '确认删除'))) return
  const outcome = await attempt(
    baseline_requests.remove(gesture_client(ws, 'baseline'), baseline.id),
  )
  // A baseline the service no longer has is gone all the same.
  if (!outcome.ok && !is_already_gone(outcome.error)) return
  notify_success('基线已删除')
  ws.ticked_baseline_ids = ws.ticked_baseline_ids.filter((id) => id !== baseline.id)
  const { compare_baseline_id, show_baseline } = ws
  Object.assign(
    ws,
    compare_after_delete({ compare_baseline_id, show_baseline }, ws.baseline_list, baseline.id),
  )
  void ws.reload_baselines()
}

/**
 * "🗑️ 批量删除({n})", after confirmation. Reports the baselines really
 * deleted, and the failures apart.
 */
export async function delete_ticked_baselines(
  ws: BaselineWorkspace,
  confirm: Confirm = confirm_action,
): Promise<void> {
  const ids = [...ws.ticked_baseline_ids]
  if (ids.length === 0) return
  if (!(await confirm(`确定删除选中的 ${ids.length} 个基线？`, '批量删除'))) return
  const client = gesture_client(ws, 'baseline')
  const { deleted, failed } = await delete_in_turn(ids, (id) =>
    baseline_requests.remove(client, id),
  )
  if (deleted.length > 0) notify_success(`已删除 ${deleted.length} 个基线`)
  if (failed.length > 0) notify_error(`${failed.length} 个基线删除失败`)
  const { compare_baseline_id, show_baseline } = ws
  Object.assign(ws, compare_after_batch_delete({ compare_baseline_id, show_baseline }, deleted))
  ws.ticked_baseline_ids = []
  void ws.reload_baselines()
}
