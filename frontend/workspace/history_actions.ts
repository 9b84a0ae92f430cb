// The project's undo, redo and history panel. A step is done by the service;
// the workspace then loads the project anew (tasks, resources, baselines,
// calendar, schedule and the project record), keeps the selection where its
// tasks are still there and tells what was undone or redone.

import { reactive } from 'vue'
import { attempt, error_detail } from '@frame/api/client'
import * as history_requests from '@frame/api/history'
import * as project_requests from '@frame/api/projects'
import type { ChangeSet } from '@frame/api/history'
import { notify_error, notify_success } from '@frame/notify'
import { PROJECT_COLOR_KEY, PROJECT_ID_KEY, PROJECT_NAME_KEY } from '@frame/session'
import { still_there, step_toast, type StepWay } from './history'
import { select_all_tick } from './selection'
import type { Workspace } from './state'

/** How many change sets the panel shows. */
export const PANEL_CHANGES = 100

/** The stored name and colour of the open project anew, for the layout. */
async function reload_project(ws: Workspace): Promise<void> {
  const outcome = await attempt(project_requests.list(ws.client))
  if (!outcome.ok || !Array.isArray(outcome.data)) return
  const project = outcome.data.find((p) => String(p.id) === ws.current_project_id)
  if (!project) return
  try {
    if (localStorage.getItem(PROJECT_ID_KEY) !== ws.current_project_id) return
    localStorage.setItem(PROJECT_NAME_KEY, project.name)
    localStorage.setItem(PROJECT_COLOR_KEY, project.color)
  } catch {
    // The layout keeps the name it shows.
  }
}

export function use_history_actions(ws: Workspace) {
  const state = reactive({ stepping: false, loading: false, changes: [] as ChangeSet[] })

  async function step(way: StepWay): Promise<void> {
    if (state.stepping) return
    state.stepping = true
    try {
      const outcome = await attempt(history_requests[way](ws.client, ws.current_project_id))
      if (!outcome.ok) {
        notify_error(error_detail(outcome.error, `${way === 'undo' ? '撤销' : '重做'}失败`))
        void ws.refresh_history()
        return
      }
      const { undo, redo, revision, label } = outcome.data
      if (typeof revision === 'number')
        Object.assign(ws.history, { undo: undo ?? null, redo: redo ?? null, revision })
      const selected = ws.selected_task_ids
      const current = ws.current_task_id
      await Promise.all([ws.reload_all(), reload_project(ws)])
      ws.selected_task_ids = still_there(selected, ws.task_list)
      ws.select_all_ticked = select_all_tick(ws.selected_task_ids, ws.filtered_tasks.length)
      if (current !== null && still_there([current], ws.task_list).length === 0)
        ws.current_task_id = null
      notify_success(step_toast(way, label))
      if (ws.history_visible) void load_changes()
    } finally {
      state.stepping = false
    }
  }

  /** The panel's change sets, newest first; a failure keeps those shown. */
  async function load_changes(): Promise<void> {
    state.loading = true
    const request = history_requests.history(ws.client, ws.current_project_id, {
      limit: PANEL_CHANGES,
    })
    const outcome = await attempt(request, '加载历史失败')
    state.loading = false
    if (!outcome.ok || !Array.isArray(outcome.data?.changes)) return
    state.changes = outcome.data.changes
    const { undo, redo, revision } = outcome.data
    Object.assign(ws.history, { undo: undo ?? null, redo: redo ?? null, revision })
  }

  function open_panel(): void {
    ws.history_visible = true
    void load_changes()
  }

  return {
    state,
    undo: () => step('undo'),
    redo: () => step('redo'),
    open_panel,
    load_changes,
  }
}

export type HistoryActions = ReturnType<typeof use_history_actions>
