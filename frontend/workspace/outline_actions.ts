// Actions on the plan's tree: indent, outdent and steps among siblings of
// the ticked rows (else the current row), a row dropped beside another in
// the list, a summary's subtree moved by
// working days, and the delete of a summary with or without its children.
// Each write's answer is taken in by the workspace, not reloaded.

import type { AxiosResponse } from 'axios'
import { attempt, error_detail } from '@frame/api/client'
import { notify_error, notify_success } from '@frame/notify'
import * as task_requests from '@frame/api/tasks'
import type { Task } from '@frame/api/types'
import { gesture_client } from '@frame/api/gestures'
import { ask_summary_delete } from './confirm'
import { take_stale, version_of } from './stale'
import { drop_place, outline_move, type DropSide, type OutlineMove } from './outline'
import type { Workspace } from './state'

/**
 * The tasks a move works on, in the order to send them: tree order, except
 * outdent and down which go from the last, so moved siblings keep their
 * order. A task under another one moved goes with it and is not sent.
 */
export function outline_targets(
  tree: readonly { task: { id: number }; level: number }[],
  ids: readonly number[],
  move: OutlineMove,
): number[] {
  const wanted = new Set(ids)
  const out: number[] = []
  let inside = -1
  for (const row of tree) {
    if (inside >= 0 && row.level > inside) continue
    inside = -1
    if (!wanted.has(row.task.id)) continue
    out.push(row.task.id)
    inside = row.level
  }
  return move === 'outdent' || move === 'down' ? out.reverse() : out
}

export function use_outline_actions(ws: Workspace) {
  let moving = false

  async function send(request: Promise<AxiosResponse<unknown>>): Promise<boolean> {
    const outcome = await attempt(request)
    if (!outcome.ok) {
      if (take_stale(ws, outcome.error)) return false
      notify_error(error_detail(outcome.error, '调整层级失败'))
      void ws.reload_tasks()
      return false
    }
    if (!ws.take_answer(outcome.data)) void ws.reload_tasks()
    return true
  }

  /** Tab, Shift+Tab, Alt+↑/↓ and the toolbar's buttons. */
  async function move_rows(move: OutlineMove): Promise<void> {
    const ids =
      ws.selected_task_ids.length > 0
        ? ws.selected_task_ids
        : ws.current_task_id !== null
          ? [ws.current_task_id]
          : []
    if (ids.length === 0 || moving) return
    moving = true
    const client = gesture_client(ws, move === 'indent' || move === 'outdent' ? move : 'reorder')
    try {
      for (const id of outline_targets(ws.tree, ids, move)) {
        // Each place is worked out on the tree as the last answer left it.
        const place = outline_move(ws.task_list, id, move)
        if (place && !(await send(task_requests.move(client, id, place)))) break
      }
    } finally {
      moving = false
    }
  }

  /**
   * A row dragged in the list and dropped above or below another: moved
   * beside it. A drop on itself, into its own subtree or where it already
   * is sends nothing.
   */
  async function drop(id: number, target: number, side: DropSide): Promise<void> {
    const place = drop_place(ws.task_list, id, target, side)
    if (!place || moving) return
    moving = true
    try {
      await send(task_requests.move(gesture_client(ws, 'reorder'), id, place))
    } finally {
      moving = false
    }
  }

  /** A summary bar dragged by whole days: its subtree moves in one change. */
  async function shift(task: Task, days: number): Promise<void> {
    // The bar was drawn where it was dropped: put it back.
    if (days === 0) return void ws.reload_tasks()
    const request = task_requests.shift(
      gesture_client(ws, 'drag'),
      task.id,
      days,
      version_of(ws.task_list, task),
    )
    if (await send(request))
      notify_success(`"${task.name}" 已整体移动 ${days > 0 ? '+' : ''}${days} 天`)
  }

  /**
   * Deletes a summary after asking what becomes of its children; false when
   * the user cancelled. Other tasks are reloaded either way once deleted.
   */
  async function delete_summary(task: Task): Promise<boolean> {
    const children = await ask_summary_delete(task.name)
    if (!children) return false
    const client = gesture_client(ws, 'delete')
    const outcome = await attempt(task_requests.remove(client, task.id, children), '删除失败')
    if (!outcome.ok) return true
    notify_success('已删除')
    void ws.reload_tasks()
    return true
  }

  return { move_rows, drop, shift, delete_summary }
}

export type OutlineActions = ReturnType<typeof use_outline_actions>
