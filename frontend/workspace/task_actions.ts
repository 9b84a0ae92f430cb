// Actions on stored tasks started from the toolbar, the list rows and the
// chart: batch delete, copy, paste, the single delete and the save of a
// dragged bar. Each sends its requests one after another and then starts a
// reload of the tasks, except a drag saved as shown.

import { reactive } from 'vue'
import { attempt } from '@frame/api/client'
import { notify_error, notify_success } from '@frame/notify'
import { use_busy } from '@frame/use_busy'
import * as task_requests from '@frame/api/tasks'
import type { Task } from '@frame/api/types'
import type { Reschedule } from '@chart/gestures'
import { gesture_client } from '@frame/api/gestures'
import { delete_in_turn } from './batch'
import { take_stale, version_of } from './stale'
import { moved_by_all } from './rescheduled'
import { confirm_action } from './confirm'
import { copy_entries, created_id, select_all_tick } from './selection'
import type { Workspace } from './state'

export const DRAG_FAILED = '拖拽更新失败'

const EDGE_WORDS: Record<Exclude<Reschedule['kind'], 'move'>, string> = {
  left: '起始日期',
  right: '结束日期',
}

export function saved_message({ task, kind, dates }: Reschedule): string {
  const word = kind === 'move' ? '' : EDGE_WORDS[kind]
  return `"${task.name}" ${word}已调整: ${dates.start_date} → ${dates.end_date}`
}

export function use_task_actions(ws: Workspace) {
  const deleting = use_busy()
  const pasting = use_busy()
  const busy = reactive({ deleting: deleting.busy, pasting: pasting.busy })

  function recompute_select_all(): void {
    ws.select_all_ticked = select_all_tick(ws.selected_task_ids, ws.filtered_tasks.length)
  }

  /** Deletes every selected task, those hidden by the filters included. */
  async function delete_selected(): Promise<void> {
    const ids = [...ws.selected_task_ids]
    if (ids.length === 0 || busy.deleting) return
    if (!(await confirm_action(`确定删除选中的 ${ids.length} 个任务？`, '批量删除'))) return
    const answers: unknown[] = []
    const client = gesture_client(ws, 'delete')
    const outcome = await deleting.run(() =>
      delete_in_turn(ids, async (id) =>
        answers.push((await task_requests.remove(client, id)).data),
      ),
    )
    if (!outcome) return
    const { deleted, failed } = outcome
    if (deleted.length > 0) notify_success(`已删除 ${deleted.length} 个任务`)
    if (failed.length > 0) notify_error(`${failed.length} 个任务删除失败`)
    ws.take_answer({ rescheduled: moved_by_all(answers, deleted) })
    // Tasks that could not be deleted stay selected so the user can retry.
    ws.selected_task_ids = failed
    recompute_select_all()
    void ws.reload_tasks()
  }

  function copy_selected(): void {
    if (ws.selected_task_ids.length === 0) return
    ws.task_clipboard = copy_entries(ws.filtered_tasks, ws.selected_task_ids)
    notify_success(`已复制 ${ws.task_clipboard.length} 个任务到剪贴板`)
  }

  /** Creates the clipboard's tasks in order; stops at the first failure. */
  async function paste_clipboard(): Promise<void> {
    const entries = [...ws.task_clipboard]
    if (entries.length === 0) return
    await pasting.run(async () => {
      const client = gesture_client(ws, 'paste')
      const project_id = Number(ws.current_project_id)
      let first: number | null = null
      for (const entry of entries) {
        const outcome = await attempt(
          task_requests.create(client, {
            ...entry,
            dependencies: [...entry.dependencies],
            project_id,
          }),
          '粘贴失败',
        )
        if (!outcome.ok) return
        first ??= created_id(outcome.data)
      }
      notify_success(`已粘贴 ${entries.length} 个任务`)
      // The first copy becomes the current row once the reload shows it.
      if (first !== null) ws.show_task(first)
      void ws.reload_tasks()
    })
  }

  /** The row's delete: confirmation, then DELETE; a failure changes nothing. */
  async function delete_one(task: Task): Promise<void> {
    if (!(await confirm_action(`确定删除任务"${task.name}"？`, '确认删除'))) return
    const outcome = await attempt(task_requests.remove(gesture_client(ws, 'delete'), task.id))
    if (!outcome.ok) return
    notify_success('已删除')
    ws.take_answer(outcome.data)
    void ws.reload_tasks()
  }

  /**
   * A bar released in the chart: its two dates in one request. The chart has
   * already drawn them; a failure says so and reloads the stored dates.
   */
  async function reschedule(change: Reschedule): Promise<void> {
    const client = gesture_client(ws, change.kind === 'move' ? 'drag' : 'resize')
    const { id } = change.task
    const version = version_of(ws.task_list, change.task)
    const outcome = await attempt(task_requests.update(client, id, change.dates, version))
    if (outcome.ok) {
      notify_success(saved_message(change))
      ws.take_answer(outcome.data)
      void ws.refresh_schedule()
    } else if (take_stale(ws, outcome.error)) {
      // The bar shows the stored dates again.
    } else {
      notify_error(DRAG_FAILED)
      void ws.reload_tasks()
    }
  }

  return {
    busy,
    recompute_select_all,
    delete_selected,
    copy_selected,
    paste_clipboard,
    delete_one,
    reschedule,
  }
}

export type TaskActions = ReturnType<typeof use_task_actions>
